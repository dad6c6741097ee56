/*
 * Styles the audio recording dialog from the configuration reply and works out its time limit.
 * limitMinutes reads the "videoAudioMaxDuration" text through wholeNumber and falls back to
 * kDefaultMinutes when the value is out of range. updateAudioView turns that limit into the
 * whole-second counter, then colors, fonts and rounds each outlet that still exists. It finishes
 * by putting the dialog in its idle state. Outlets are held weakly, so each one is locked first
 * and skipped if it is gone.
 */
#include <velk/capture/AudioPlayerView.hpp>

#include <charconv>
#include <cmath>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ColorHex.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/Text.hpp>
#include <velk/base/Timer.hpp>
#include <velk/capture/CaptureImages.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/screens/BrandedDialogStyle.hpp>
#include <velk/screens/FieldStyle.hpp>
#include <velk/screens/ImageTint.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>

namespace velk {
namespace {

using Document = ConfigurationDocument;

constexpr double kDefaultButtonRadius = 8;
constexpr double kCardRadius = 8;
constexpr double kStartRadius = 6;
constexpr double kButtonFontSize = 16;
// Counters are signed 64-bit; a limit beyond this many seconds cannot count down.
constexpr double kLargestSeconds = 9.0e18;

// The whole text as a decimal number (an optional sign, no blank before or anything after); none otherwise.
std::optional<double> wholeNumber(const std::string& text) {
    // std::from_chars does not accept a leading '+', so one plus is removed here. A minus right
    // after it is refused, so "+-3" does not come back as -3. A leading blank is also refused by
    // from_chars, so " 2" gives none.
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The empty check covers a lone "+". The end check refuses trailing text, so "2min" gives none
    // instead of 2.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

// The shortest decimal form with at least one digit after the point: 2.0, 120.0, 0.333.
std::string decimalText(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // If to_chars fails, the text starts empty, and the step below turns it into ".0".
    std::string text(buffer, error == std::errc() ? end : buffer);
    // 'e' catches exponent forms, and 'i' and 'n' catch "inf" and "nan", so those get no ".0". For
    // example, 2 gives "2" and then "2.0", while 0.333 stays as it is.
    if (text.find_first_of(".ein") == std::string::npos) {
        text += ".0";
    }
    return text;
}

std::optional<gfx::Font> fontNamed(const std::optional<std::string>& family, const char* face, double size) {
    // With no family, or an empty one, no font is returned, and callers keep the label's current
    // font.
    if (!family || family->empty()) {
        return std::nullopt;
    }
    return gfx::Font::named(*family + face, size);
}

}  // namespace

double AudioPlayerView::limitMinutes(const base::Value& configuration) {
    // An absent key falls back to the text "2", which is two minutes.
    const std::string text = base::textOr(configuration, Document::kVideoAudioMaxDuration, "2");
    const double minutes = wholeNumber(text).value_or(kDefaultMinutes);
    const double seconds = minutes * 60;
    // A limit that never reaches zero on the way down would record until the user stops.
    if (!std::isfinite(seconds) || std::trunc(seconds) <= 0 || seconds >= kLargestSeconds) {
        return kDefaultMinutes;
    }
    return minutes;
}

void AudioPlayerView::updateAudioView() {
    const base::Value& table = AppManager::shared().localization;
    const Document document(detailDictionay);
    const base::Value branding = document.branding();
    const auto brandColor = [&document](std::string_view key) { return colorFromHex(document.brandingText(key)); };
    const gfx::Color primary = brandColor(Document::kBrandingPrimaryButtonBg);
    const gfx::Color buttonTextColor = brandColor(Document::kBrandingPrimaryButtonTextColor);
    const std::optional<std::string>& family = AppManager::shared().fontName;

    const double minutes = limitMinutes(detailDictionay);
    // limitMinutes guarantees at least one whole second and less than kLargestSeconds, so this
    // cast fits. Truncation drops part seconds: 1.5 minutes gives 90, and 0.02 gives 1.
    counter = static_cast<std::int64_t>(minutes * 60);
    // Logs, for the default limit, "2.0 minutes is equal to 120.0 seconds."
    base::console().print(decimalText(minutes) + " minutes is equal to " + decimalText(minutes * 60) + " seconds.");

    setClipsToBounds(true);
    const auto title = labelTitle.lock();
    const auto close = closeButton.lock();
    // BrandedDialogStyle::apply needs both the title and the close button. If either is gone,
    // neither one is styled.
    if (title && close) {
        title->setText(Document::localizedText(table, "velk_audio_recording_title"));
        BrandedDialogStyle::apply(*this, *title, *close, branding, isDark, family.value_or(""),
                                  frameworkImage("close_icon"));
    }
    if (auto card = viewAduio.lock()) {
        card->setBackgroundColor(brandColor(Document::kBrandingCardBg));
        card->layer().cornerRadius = kCardRadius;
    }
    if (auto header = viewHeader.lock()) {
        header->setBackgroundColor(primary);
    }
    if (auto start = ViewStart.lock()) {
        start->setBackgroundColor(primary);
        start->layer().cornerRadius = kStartRadius;
    }
    if (auto button = submitButton.lock()) {
        button->setTitleColor(buttonTextColor);
        if (auto font = FieldStyle::brandingFont(branding, "-Regular", kButtonFontSize)) {
            button->titleLabel()->setFont(*font);
        }
        // A border radius such as "12px" becomes 12. An absent or unreadable value falls back to
        // kDefaultButtonRadius.
        const std::string radius =
            base::replaceAll(document.brandingText(Document::kBrandingPrimaryButtonBorderRadius), "px", "");
        button->layer().cornerRadius = wholeNumber(radius).value_or(kDefaultButtonRadius);
    }
    if (auto start = labelStart.lock()) {
        start->setText(Document::localizedText(table, "velk_start_recording_title"));
        // Dark mode replaces the branded text color with white.
        start->setTextColor(isDark ? gfx::Color::whiteColor() : buttonTextColor);
        if (auto font = fontNamed(family, "-Medium", kButtonFontSize)) {
            start->setFont(*font);
        }
    }
    if (auto countdown = labelTimer.lock()) {
        // The label shows the full limit, for example 120 seconds as "02:00". It stays hidden in
        // the idle state.
        countdown->setText(timeString(static_cast<double>(counter)));
        countdown->setHidden(true);
        if (isDark) {
            countdown->setTextColor(gfx::Color::whiteColor());
        }
    }
    if (auto message = labelMessage.lock(); message && isDark) {
        message->setTextColor(gfx::Color::whiteColor());
    }
    if (auto microphone = audioImage.lock()) {
        // The microphone icon is tinted with the primary button color, the same color as the
        // header and the start control.
        if (auto image = frameworkImage("Audio_mic")) {
            microphone->setImage(tinted(*image, primary));
        }
    }
    // Puts the dialog in its idle state even when this runs during a recording: the flag is
    // cleared and invalidateTimer is called.
    isRecording = false;
    invalidateTimer();
}

}  // namespace velk
