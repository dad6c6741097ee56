/* Draws the agent's icons as PNG files at 1x, 2x and 3x.
   Build and run from resources/images:
   cc src/icons.c -o /tmp/velk-icons $(pkg-config --cflags --libs cairo) -lm && /tmp/velk-icons */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

typedef void (*Draw)(cairo_t *cr);

/* A speech bubble with three dots, on a 24 x 24 point grid. */
static void feedbackIcon(cairo_t *cr) {
    const double x = 3, y = 4, w = 18, h = 13, r = 4;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_line_to(cr, x + 9, y + h);
    cairo_line_to(cr, x + 5, y + h + 4);
    cairo_line_to(cr, x + 5.5, y + h);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, 8 + i * 4, y + h / 2, 1.2, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

static void write(const char *name, double side, Draw draw) {
    for (int scale = 1; scale <= 3; ++scale) {
        cairo_surface_t *surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (int)(side * scale), (int)(side * scale));
        cairo_t *cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        draw(cr);
        char path[256];
        if (scale == 1)
            snprintf(path, sizeof path, "%s.png", name);
        else
            snprintf(path, sizeof path, "%s@%dx.png", name, scale);
        cairo_surface_write_to_png(surface, path);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

int main(void) {
    write("feedback_icon_new", 24, feedbackIcon);
    return 0;
}
