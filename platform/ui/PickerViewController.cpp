/*
 * Builds a full-screen sheet with a title, a Cancel button and a waiting hint. The first time it
 * appears, it asks the shared PickingService. The service's answer is moved to the main run loop
 * and holds only a weak reference, so a picker that has gone away drops it. Cancel and the service
 * both go through answer, which takes only the first result, dismisses the sheet and hands the
 * result to didFinish.
 */
#include <velk/ui/PickerViewController.hpp>

#include <initializer_list>
#include <memory>

#include <velk/base/RunLoop.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {
namespace {

constexpr double kBarHeight = 56;
constexpr double kSideMargin = 16;
const gfx::Color kSheetColor = gfx::Color::rgba(0.95, 0.95, 0.97);
const gfx::Color kHintColor = gfx::Color::rgba(0.43, 0.43, 0.45);

}  // namespace

PickerViewController::PickerViewController(std::string sheetTitle) : sheetTitle_(std::move(sheetTitle)) {
    setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    // Cancel gives an empty answer, which didFinish reads as a cancel.
    registerAction("cancelTapped:", [this](const std::shared_ptr<base::Object>&) { answer(std::nullopt); });
}

void PickerViewController::loadView() {
    auto sheet = std::make_shared<View>(Screen::main().bounds());
    sheet->setBackgroundColor(kSheetColor);
    const LayoutGuide& safe = sheet->safeAreaLayoutGuide();

    auto title = std::make_shared<Label>();
    title->setText(sheetTitle_);
    title->setFont(gfx::Font::systemFont(17, gfx::FontWeight::semibold));
    title->setTextAlignment(gfx::TextAlignment::center);
    auto cancel = std::make_shared<Button>(Button::ButtonType::system);
    cancel->setTitle("Cancel");
    cancel->setAccessibilityIdentifier(kCancelIdentifier);
    // shared_from_this needs the controller to be owned by a shared_ptr before its view loads.
    cancel->addTarget(shared_from_this(), "cancelTapped:", ControlEvent::touchUpInside);
    auto hint = std::make_shared<Label>();
    hint->setText("Waiting for a choice…");
    hint->setTextColor(kHintColor);
    hint->setTextAlignment(gfx::TextAlignment::center);
    for (const auto& part : std::initializer_list<std::shared_ptr<View>>{title, cancel, hint}) {
        // Autoresizing is turned off so that only the constraints below place these parts.
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        sheet->addSubview(part);
    }
    // Cancel sits below the safe area's top, the title is centred on Cancel's line, and the hint
    // is centred across the sheet within the side margins.
    LayoutConstraint::activate({
        cancel->topAnchor().constraintEqualTo(safe.topAnchor()),
        cancel->leadingAnchor().constraintEqualTo(sheet->leadingAnchor(), kSideMargin),
        cancel->heightAnchor().constraintEqualToConstant(kBarHeight),
        title->centerYAnchor().constraintEqualTo(cancel->centerYAnchor()),
        title->centerXAnchor().constraintEqualTo(sheet->centerXAnchor()),
        hint->centerYAnchor().constraintEqualTo(sheet->centerYAnchor()),
        hint->leadingAnchor().constraintEqualTo(sheet->leadingAnchor(), kSideMargin),
        hint->trailingAnchor().constraintEqualTo(sheet->trailingAnchor(), -kSideMargin),
    });
    setView(sheet);
}

void PickerViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Later appearances are ignored, so the service is asked only once.
    if (asked_) return;
    asked_ = true;
    // A weak reference lets the sheet go away while a pick is still pending.
    std::weak_ptr<PickerViewController> weakSelf =
        std::static_pointer_cast<PickerViewController>(shared_from_this());
    PickingService::shared().pick(pickingRequest(), [weakSelf](std::optional<std::vector<base::URL>> picked) {
        // The handler may answer on any thread, so the answer is moved onto the main run loop.
        base::RunLoop::main().async([weakSelf, picked = std::move(picked)]() mutable {
            if (auto picker = weakSelf.lock()) picker->answer(std::move(picked));
        });
    });
}

void PickerViewController::answer(std::optional<std::vector<base::URL>> picked) {
    // A second answer, from either Cancel or the service, is dropped.
    if (answered_) return;
    answered_ = true;
    dismiss(true);
    didFinish(std::move(picked));
}

}  // namespace velk::ui
