/*
 * Adds each capture view type to the shared class registry under a name, so that interface files
 * can create these views by that name.
 */
#include <velk/capture/CaptureClasses.hpp>

#include <velk/capture/AudioPlayerView.hpp>
#include <velk/capture/PlayAudioView.hpp>
#include <velk/capture/PlayVideoView.hpp>
#include <velk/capture/VLAttachmentView.hpp>
#include <velk/capture/ViewTakeScreenshot.hpp>
#include <velk/ui/ClassRegistry.hpp>

namespace velk {

void CaptureClasses::registerAll() {
    auto& registry = ui::ClassRegistry::shared();
    // The string is the lookup key. It must equal the name an interface file uses for this type.
    registry.add<AudioPlayerView>("AudioPlayerView");
    registry.add<PlayAudioView>("PlayAudioView");
    registry.add<PlayVideoView>("PlayVideoView");
    registry.add<VLAttachmentView>("VLAttachmentView");
    registry.add<ViewTakeScreenshot>("ViewTakeScreenshot");
}

}  // namespace velk
