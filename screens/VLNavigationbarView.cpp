/*
 * Builds the report form's header bar in code. The constructor makes the labels, close button and
 * logo view with system fonts. make() copies the dictionaries in, runs build() and wires the close
 * button. build() lays everything in one top-aligned row and applies branding colours, host fonts
 * and the tinted close icon.
 */
#include <velk/screens/VLNavigationbarView.hpp>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ColorHex.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/gfx/Bundle.hpp>
#include <velk/screens/HostFont.hpp>
#include <velk/screens/ImageTint.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/StackView.hpp>
#include <velk/ui/layout/LayoutHelper.hpp>

namespace velk {

namespace {

constexpr double kRowInset = 16;
constexpr double kRowTrailingInset = 32;

// Shared label setup: white text wrapping to at most two lines. build() later replaces the colour
// from branding.
std::shared_ptr<ui::Label> headerLabel(const gfx::Font& font) {
    auto label = std::make_shared<ui::Label>();
    label->setTextColor(gfx::Color::whiteColor());
    label->setNumberOfLines(2);
    label->setFont(font);
    return label;
}

// The hex colour text at `key`, turned into a colour by colorFromHex.
gfx::Color colorOf(const base::Value& dict, std::string_view key) { return colorFromHex(base::textOr(dict, key)); }

}  // namespace

VLNavigationbarView::VLNavigationbarView()
    : titleLabel(headerLabel(gfx::Font::systemFont(22, gfx::FontWeight::bold))),
      subTitleLabel(headerLabel(gfx::Font::systemFont(17))),
      dismissButton(std::make_shared<ui::Button>(ui::Button::ButtonType::custom)),
      logoImage(std::make_shared<ui::ImageView>()),
      localization(AppManager::shared().localization) {
    dismissButton->titleLabel()->setFont(gfx::Font::systemFont(25, gfx::FontWeight::medium));
    dismissButton->setTitleColor(gfx::Color::whiteColor());
    dismissButton->setAccessibilityIdentifier("velk.form.close");
    logoImage->setContentMode(gfx::ContentMode::scaleAspectFit);
    // This is the action name that make() targets on the close button.
    registerAction("closeView:", [this](const std::shared_ptr<base::Object>&) { closeView(); });
}

std::shared_ptr<VLNavigationbarView> VLNavigationbarView::make(const base::Value& widgetLookAndFeel,
                                                               const base::Value& brandingDict,
                                                               std::weak_ptr<VLNavigationbarDelegate> delegate) {
    auto bar = std::make_shared<VLNavigationbarView>();
    bar->delegate = std::move(delegate);
    bar->widgetLookAndFeel = widgetLookAndFeel;
    bar->brandingDict = brandingDict;
    // build() reads the dictionaries for colours, so it must run after they are set.
    bar->build();
    // Added after build(), with the bar itself as target, so the registered "closeView:" action
    // runs on touch up.
    bar->dismissButton->addTarget(bar, "closeView:", ui::ControlEvent::touchUpInside);
    return bar;
}

void VLNavigationbarView::build() {
    using Doc = ConfigurationDocument;
    titleLabel->setText(Doc::localizedText(localization, "velk_main_title"));
    subTitleLabel->setText(Doc::localizedText(localization, "velk_subtitle_text"));

    auto texts = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{titleLabel, subTitleLabel});
    texts->setAxis(ui::LayoutAxis::vertical);
    texts->setSpacing(5);
    texts->setAlignment(ui::StackView::Alignment::leading);
    auto row = std::make_shared<ui::StackView>(
        std::vector<std::shared_ptr<ui::View>>{dismissButton, texts, logoImage});
    row->setAxis(ui::LayoutAxis::horizontal);
    row->setAlignment(ui::StackView::Alignment::top);
    row->setSpacing(kRowInset);
    addSubview(row);

    titleLabel->setTextColor(colorOf(brandingDict, Doc::kBrandingMainTitle));
    subTitleLabel->setTextColor(colorOf(brandingDict, Doc::kBrandingMainSubtitle));
    ui::LayoutHelper::setHeight(*logoImage, kLogoHeight);
    // Until its picture sets its width the logo has none of its own: the texts are squeezed before it goes below 0.
    logoImage->widthAnchor().constraintGreaterThanOrEqualToConstant(0)->setActive(true);
    // Host faces replace the constructor's 22-point bold and 17-point system fonts only when the
    // host named a family and that face exists.
    if (auto font = hostFont("-Bold", 19)) {
        titleLabel->setFont(*font);
    }
    if (auto font = hostFont("-Medium", 17)) {
        subTitleLabel->setFont(*font);
    }

    // Pins every edge but trailing to the safe area with the 16-point row inset. The next line
    // sets the trailing edge against the view itself, 32 points in.
    ui::LayoutHelper::pinEdges(*row, safeAreaLayoutGuide(), {kRowInset, kRowInset, kRowInset, 0},
                               ui::LayoutHelper::Edge::trailing);
    row->trailingAnchor().constraintEqualTo(trailingAnchor(), -kRowTrailingInset)->setActive(true);
    ui::LayoutHelper::setSize(*dismissButton, {kDismissSide, kDismissSide});
    setClipsToBounds(true);
    setBackgroundColor(colorOf(widgetLookAndFeel, Doc::kBrandingPrimaryButtonBg));
    // Tinted with the title's branding colour to match the text. Without the bundled image the
    // button shows no icon.
    if (auto icon = gfx::Bundle::framework().image("close_icon", ui::Screen::main().scale())) {
        dismissButton->setImage(tinted(*icon, colorOf(brandingDict, Doc::kBrandingMainTitle)));
    }
}

void VLNavigationbarView::closeView() {
    // If the form is already gone, the tap does nothing.
    if (auto told = delegate.lock()) {
        told->dismiss();
    }
}

}  // namespace velk
