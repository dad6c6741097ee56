/* Draws the agent's icons as PNG files at 1x, 2x and 3x.
   Build and run from resources/images:
   cc src/icons.c -o /tmp/velk-icons $(pkg-config --cflags --libs cairo) -lm && /tmp/velk-icons */
#include <cairo.h>
#include <math.h>
#include <stdio.h>

typedef void (*Draw)(cairo_t *cr);

/* Round-ended lines in black, for template rendering in a tint colour; coloured icons set their colour after. */
static void strokeStyle(cairo_t *cr, double width) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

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
    strokeStyle(cr, 1.8);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_stroke(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, 8 + i * 4, y + h / 2, 1.2, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

/* A trash can in red, for the delete badge of an attachment. */
static void deleteIcon(cairo_t *cr) {
    strokeStyle(cr, 1.8);
    cairo_set_source_rgb(cr, 0.86, 0.21, 0.18);
    cairo_move_to(cr, 4, 6.5);
    cairo_line_to(cr, 20, 6.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 9.5, 6.5);
    cairo_line_to(cr, 9.5, 4);
    cairo_line_to(cr, 14.5, 4);
    cairo_line_to(cr, 14.5, 6.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 6, 6.5);
    cairo_line_to(cr, 7.2, 20);
    cairo_line_to(cr, 16.8, 20);
    cairo_line_to(cr, 18, 6.5);
    cairo_stroke(cr);
    for (int i = 0; i < 2; ++i) {
        cairo_move_to(cr, 10.5 + i * 3, 10);
        cairo_line_to(cr, 10.5 + i * 3, 16.5);
        cairo_stroke(cr);
    }
}

/* A dark round button with a white triangle: play. */
static void playIcon(cairo_t *cr) {
    cairo_arc(cr, 12, 12, 11, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.12, 0.75);
    cairo_fill(cr);
    cairo_move_to(cr, 9.5, 7);
    cairo_line_to(cr, 17.5, 12);
    cairo_line_to(cr, 9.5, 17);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

/* The same button with two white bars: pause. */
static void pauseIcon(cairo_t *cr) {
    cairo_arc(cr, 12, 12, 11, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.12, 0.75);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 8, 7, 3, 10);
    cairo_rectangle(cr, 13, 7, 3, 10);
    cairo_fill(cr);
}

/* A microphone in black; the dialog tints it with the brand colour. */
static void microphoneIcon(cairo_t *cr) {
    const double r = 4;
    cairo_new_sub_path(cr);
    cairo_arc(cr, 12, 3 + r, r, M_PI, 2 * M_PI);
    cairo_arc(cr, 12, 14 - r, r, 0, M_PI);
    cairo_close_path(cr);
    strokeStyle(cr, 1.8);
    cairo_fill(cr);
    cairo_arc_negative(cr, 12, 11, 6.5, M_PI, 0);
    cairo_stroke(cr);
    cairo_move_to(cr, 12, 17.5);
    cairo_line_to(cr, 12, 21);
    cairo_move_to(cr, 8.5, 21);
    cairo_line_to(cr, 15.5, 21);
    cairo_stroke(cr);
}

/* A cross. */
static void closeIcon(cairo_t *cr) {
    strokeStyle(cr, 2);
    cairo_move_to(cr, 6, 6);
    cairo_line_to(cr, 18, 18);
    cairo_move_to(cr, 18, 6);
    cairo_line_to(cr, 6, 18);
    cairo_stroke(cr);
}

/* A sheet with a folded corner and three lines of text. */
static void fileIcon(cairo_t *cr) {
    strokeStyle(cr, 1.6);
    cairo_move_to(cr, 5, 3);
    cairo_line_to(cr, 14, 3);
    cairo_line_to(cr, 19, 8);
    cairo_line_to(cr, 19, 21);
    cairo_line_to(cr, 5, 21);
    cairo_close_path(cr);
    cairo_move_to(cr, 14, 3);
    cairo_line_to(cr, 14, 8);
    cairo_line_to(cr, 19, 8);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, 8, 12 + i * 3);
        cairo_line_to(cr, i == 2 ? 13 : 16, 12 + i * 3);
    }
    cairo_stroke(cr);
}

/* A filled disc with a check mark cut out of it. */
static void checkOnIcon(cairo_t *cr) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_arc(cr, 12, 12, 9, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    strokeStyle(cr, 2);
    cairo_move_to(cr, 7.5, 12.5);
    cairo_line_to(cr, 10.5, 15.5);
    cairo_line_to(cr, 16.5, 9);
    cairo_stroke(cr);
}

/* An empty ring. */
static void checkOffIcon(cairo_t *cr) {
    strokeStyle(cr, 1.6);
    cairo_arc(cr, 12, 12, 8.2, 0, 2 * M_PI);
    cairo_stroke(cr);
}

/* A ring with a dot. */
static void radioOnIcon(cairo_t *cr) {
    checkOffIcon(cr);
    cairo_arc(cr, 12, 12, 4.5, 0, 2 * M_PI);
    cairo_fill(cr);
}

/* An arrow head pointing down. */
static void chevronDownIcon(cairo_t *cr) {
    strokeStyle(cr, 2);
    cairo_move_to(cr, 7, 10);
    cairo_line_to(cr, 12, 15);
    cairo_line_to(cr, 17, 10);
    cairo_stroke(cr);
}

/* The rating's five-pointed star, on a 40 x 40 grid. */
static void starPath(cairo_t *cr) {
    const double cx = 20, cy = 21, outer = 17, inner = 7;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -M_PI / 2 + i * M_PI / 5;
        if (i == 0)
            cairo_move_to(cr, cx + r * cos(a), cy + r * sin(a));
        else
            cairo_line_to(cr, cx + r * cos(a), cy + r * sin(a));
    }
    cairo_close_path(cr);
}

/* The star filled: tinted for the rating's stars. */
static void starIcon(cairo_t *cr) {
    starPath(cr);
    strokeStyle(cr, 2);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

/* The star's outline: an unchosen star of the older feedback form's rating. */
static void starOffIcon(cairo_t *cr) {
    starPath(cr);
    strokeStyle(cr, 2);
    cairo_stroke(cr);
}

static void roundedRect(cairo_t *cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

static void outline(cairo_t *cr) {
    strokeStyle(cr, 2);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_stroke(cr);
}

/* A camera, on a 30 x 30 grid: the screenshot action. */
static void screenshotIcon(cairo_t *cr) {
    roundedRect(cr, 3, 9, 24, 16, 3);
    cairo_move_to(cr, 10, 9);
    cairo_line_to(cr, 12, 5.5);
    cairo_line_to(cr, 18, 5.5);
    cairo_line_to(cr, 20, 9);
    outline(cr);
    cairo_arc(cr, 15, 17, 4.5, 0, 2 * M_PI);
    outline(cr);
}

/* A film camera, on a 30 x 30 grid: the screen-recording action. */
static void videoRecordingIcon(cairo_t *cr) {
    roundedRect(cr, 3, 9, 17, 13, 3);
    outline(cr);
    cairo_move_to(cr, 20, 13.5);
    cairo_line_to(cr, 27, 9.5);
    cairo_line_to(cr, 27, 21.5);
    cairo_line_to(cr, 20, 17.5);
    cairo_close_path(cr);
    outline(cr);
    cairo_arc(cr, 8, 15.5, 1.6, 0, 2 * M_PI);
    cairo_fill(cr);
}

/* A microphone, on a 30 x 30 grid: the audio-recording action. */
static void audioRecordingIcon(cairo_t *cr) {
    roundedRect(cr, 11, 3, 8, 15, 4);
    outline(cr);
    cairo_arc(cr, 15, 14, 8, 0, M_PI);
    outline(cr);
    cairo_move_to(cr, 15, 22);
    cairo_line_to(cr, 15, 27);
    cairo_move_to(cr, 10.5, 27);
    cairo_line_to(cr, 19.5, 27);
    outline(cr);
}

/* A paper clip at a slant, on a 30 x 30 grid: the file action. */
static void attachmentIcon(cairo_t *cr) {
    cairo_translate(cr, 15, 15);
    cairo_rotate(cr, M_PI / 4);
    cairo_move_to(cr, 1.5, -4);
    cairo_line_to(cr, 1.5, 6);
    cairo_arc(cr, 0, 6, 1.5, 0, M_PI);
    cairo_line_to(cr, -1.5, -8);
    cairo_arc(cr, 1, -8, 2.5, M_PI, 2 * M_PI);
    cairo_line_to(cr, 3.5, 8);
    cairo_arc(cr, 0, 8, 3.5, 0, M_PI);
    cairo_line_to(cr, -3.5, -3);
    outline(cr);
}

/* A five-pointed star centred on (cx, cy), filled. */
static void smallStar(cairo_t *cr, double cx, double cy, double outer) {
    const double inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -M_PI / 2 + i * M_PI / 5;
        if (i == 0)
            cairo_move_to(cr, cx + r * cos(a), cy + r * sin(a));
        else
            cairo_line_to(cr, cx + r * cos(a), cy + r * sin(a));
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

/* A speech bubble holding a star, on a 32 x 32 grid: the chooser's feedback card. */
static void feedbackCardIcon(cairo_t *cr) {
    const double x = 4, y = 5, w = 24, h = 17, r = 5;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_line_to(cr, x + 12, y + h);
    cairo_line_to(cr, x + 6, y + h + 5);
    cairo_line_to(cr, x + 7, y + h);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    outline(cr);
    smallStar(cr, 16, y + h / 2 + 0.5, 5.5);
}

/* A beetle with feelers and three legs a side, on a 32 x 32 grid: the chooser's bug card. */
static void bugCardIcon(cairo_t *cr) {
    cairo_save(cr);
    cairo_translate(cr, 16, 18.5);
    cairo_scale(cr, 6.5, 8.5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    outline(cr);
    cairo_arc(cr, 16, 9.5, 3.2, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    outline(cr);
    cairo_move_to(cr, 16, 12);
    cairo_line_to(cr, 16, 26.5);
    outline(cr);
    cairo_move_to(cr, 14, 7);
    cairo_line_to(cr, 11.5, 3.5);
    cairo_move_to(cr, 18, 7);
    cairo_line_to(cr, 20.5, 3.5);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 16 + side * 6.2, 15);
        cairo_line_to(cr, 16 + side * 10.5, 12.5);
        cairo_move_to(cr, 16 + side * 6.5, 19.5);
        cairo_line_to(cr, 16 + side * 11, 19.5);
        cairo_move_to(cr, 16 + side * 6, 24);
        cairo_line_to(cr, 16 + side * 10.5, 27);
    }
    outline(cr);
}

/* A light bulb giving light, on a 32 x 32 grid: the chooser's feature-request card. */
static void featureCardIcon(cairo_t *cr) {
    cairo_arc(cr, 16, 14, 7, M_PI * 0.75, M_PI * 2.25);
    cairo_line_to(cr, 19, 23);
    cairo_line_to(cr, 13, 23);
    cairo_close_path(cr);
    outline(cr);
    cairo_move_to(cr, 13.5, 26);
    cairo_line_to(cr, 18.5, 26);
    cairo_move_to(cr, 14.5, 29);
    cairo_line_to(cr, 17.5, 29);
    for (int i = 0; i < 5; ++i) {
        const double a = M_PI + i * M_PI / 4;
        cairo_move_to(cr, 16 + 9.5 * cos(a), 14 + 9.5 * sin(a));
        cairo_line_to(cr, 16 + 12.5 * cos(a), 14 + 12.5 * sin(a));
    }
    outline(cr);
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
    write("delete_Icon", 24, deleteIcon);
    write("play_Icon", 24, playIcon);
    write("pause_Icon", 24, pauseIcon);
    write("Audio_mic", 24, microphoneIcon);
    write("close_icon", 24, closeIcon);
    write("file_icon", 24, fileIcon);
    write("check_on", 24, checkOnIcon);
    write("check_off", 24, checkOffIcon);
    write("radio_on", 24, radioOnIcon);
    write("radio_off", 24, checkOffIcon);
    write("chevron_down", 24, chevronDownIcon);
    write("selected_category", 24, checkOnIcon);
    write("selected_star", 40, starIcon);
    write("star_off", 40, starOffIcon);
    write("screenshot_Icon", 30, screenshotIcon);
    write("video_recording", 30, videoRecordingIcon);
    write("audio_recording", 30, audioRecordingIcon);
    write("attachment_Icon", 30, attachmentIcon);
    write("feedback_icon", 32, feedbackCardIcon);
    write("bug_icon", 32, bugCardIcon);
    write("feature_Icon", 32, featureCardIcon);
    return 0;
}
