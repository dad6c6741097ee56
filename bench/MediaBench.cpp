// Encodes 20 s at 30 fps of rendered 390 x 844 app-like frames, single-threaded, through the movie writer
// and through the ffmpeg command line with the same codec settings on the same raw frames, then exports
// the writer's movie. Targets: the writer at >= 0.9 of ffmpeg's throughput and >= 3 x real time.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <string>

#include <velk/base/FileManager.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/media/ExportSession.hpp>
#include <velk/media/MovieWriter.hpp>
#include <velk/media/PixelBufferPool.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Renderer.hpp>
#include <velk/ui/ShapeLayer.hpp>
#include <velk/ui/View.hpp>

using namespace velk;

namespace {

constexpr int kWidth = 390;
constexpr int kHeight = 844;
constexpr int kFramesPerSecond = 30;
constexpr int kFrames = 20 * kFramesPerSecond;
constexpr int kQuality = 23;
constexpr const char* kPreset = "veryfast";
constexpr int kKeyFrameInterval = 2 * kFramesPerSecond;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A screen like the agent's form: a navigation bar, a scrolling list of rows, a button and a progress ring.
class AppScreen {
public:
    AppScreen() : root_(std::make_shared<ui::View>(gfx::Rect{0, 0, kWidth, kHeight})) {
        root_->setBackgroundColor(gfx::Color::rgba(0.96, 0.96, 0.97));
        list_ = std::make_shared<ui::View>(gfx::Rect{0, 100, kWidth, 2000});
        root_->addSubview(list_);
        for (int row = 0; row < 30; ++row) {
            auto cell = std::make_shared<ui::View>(gfx::Rect{16, row * 64.0, kWidth - 32.0, 56});
            cell->setBackgroundColor(gfx::Color::whiteColor());
            cell->layer().cornerRadius = 10;
            auto title = std::make_shared<ui::Label>(gfx::Rect{12, 8, kWidth - 56.0, 20});
            title->setText("Report #" + std::to_string(1000 + row) + " - screen freezes on submit");
            title->setFont(gfx::Font::systemFont(15, gfx::FontWeight::semibold));
            auto detail = std::make_shared<ui::Label>(gfx::Rect{12, 30, kWidth - 56.0, 18});
            detail->setText("Tapped the button twice, nothing happened for a while");
            detail->setFont(gfx::Font::systemFont(13));
            detail->setTextColor(gfx::Color::gray());
            cell->addSubview(title);
            cell->addSubview(detail);
            list_->addSubview(cell);
        }
        auto bar = std::make_shared<ui::View>(gfx::Rect{0, 0, kWidth, 96});
        bar->setBackgroundColor(gfx::Color::systemBlue());
        auto heading = std::make_shared<ui::Label>(gfx::Rect{16, 52, kWidth - 32.0, 28});
        heading->setText("Send feedback");
        heading->setFont(gfx::Font::systemFont(22, gfx::FontWeight::bold));
        heading->setTextColor(gfx::Color::whiteColor());
        bar->addSubview(heading);
        root_->addSubview(bar);
        auto button = std::make_shared<ui::View>(gfx::Rect{kWidth - 84.0, kHeight - 120.0, 64, 64});
        button->setBackgroundColor(gfx::Color::systemRed());
        button->layer().cornerRadius = 32;
        root_->addSubview(button);
        ring_ = std::make_shared<ui::ShapeLayer>();
        ring_->frame = {0, 0, 64, 64};
        ring_->path = gfx::Path::ellipse({8, 8, 48, 48});
        ring_->fillColor.reset();
        ring_->strokeColor = gfx::Color::whiteColor();
        ring_->lineWidth = 5;
        button->layer().addSublayer(ring_);
    }

    gfx::Image render(int frame) {
        list_->setFrame({0, 100 - std::fmod(frame * 2.0, 1200.0), kWidth, 2000});
        ring_->strokeEnd = static_cast<double>(frame) / kFrames;
        return ui::Renderer::render(*root_, 1);
    }

private:
    std::shared_ptr<ui::View> root_;
    std::shared_ptr<ui::View> list_;
    std::shared_ptr<ui::ShapeLayer> ring_;
};

std::uint64_t fileSize(const std::string& path) {
    return base::FileManager::defaultManager().fileSize(path).value_or(0);
}

double encodeWithWriter(const base::MappedFile& raw, const std::string& output) {
    const auto start = std::chrono::steady_clock::now();
    auto writer = media::MovieWriter::create(output, media::FileType::mp4);
    auto input = media::MovieWriterInput::makeVideo({.width = kWidth,
                                                     .height = kHeight,
                                                     .frameRate = kFramesPerSecond,
                                                     .quality = kQuality,
                                                     .preset = kPreset,
                                                     .keyFrameIntervalSeconds = 2});
    writer->addInput(input);
    writer->startWriting();
    writer->startSession(media::MediaTime::zero());
    auto pool = media::PixelBufferPool::create(kWidth, kHeight);
    const std::size_t frameBytes = static_cast<std::size_t>(kWidth) * 4 * kHeight;
    for (int i = 0; i < kFrames; ++i) {
        auto pixels = pool->createPixelBuffer();
        const char* source = raw.data() + i * frameBytes;
        for (int y = 0; y < kHeight; ++y) {
            std::memcpy(pixels->baseAddress() + y * pixels->bytesPerRow(), source + y * kWidth * 4, kWidth * 4);
        }
        input->append(media::SampleBuffer::makeVideo(pixels, media::MediaTime::make(i, kFramesPerSecond)));
    }
    std::promise<void> done;
    writer->finishWriting([&] { done.set_value(); });
    done.get_future().wait();
    if (writer->status() != media::MovieWriter::Status::completed) {
        std::printf("writer failed: %s\n", writer->error()->description.c_str());
        return -1;
    }
    return seconds(start);
}

double encodeWithFfmpeg(const std::string& raw, const std::string& output) {
    const std::string command = "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgra -s " + std::to_string(kWidth) +
                                "x" + std::to_string(kHeight) + " -r " + std::to_string(kFramesPerSecond) + " -i '" +
                                raw + "' -sws_flags bicubic -pix_fmt yuv420p -c:v libx264 -preset " + kPreset +
                                " -crf " + std::to_string(kQuality) + " -g " + std::to_string(kKeyFrameInterval) +
                                " -threads 1 -filter_threads 1 '" + output + "'";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    if (status != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("ffmpeg failed (is it installed?): %s\n", command.c_str());
        return -1;
    }
    return seconds(start);
}

}  // namespace

int main() {
    auto& files = base::FileManager::defaultManager();
    const std::string folder = files.temporaryDirectory() + "/velk-bench-media-" + std::to_string(::getpid());
    files.createDirectory(folder, true);
    const std::string raw = folder + "/frames.bgra";

    std::printf("rendering %d frames of %dx%d...\n", kFrames, kWidth, kHeight);
    {
        AppScreen screen;
        std::ofstream out(raw, std::ios::binary);
        for (int i = 0; i < kFrames; ++i) {
            const gfx::Image image = screen.render(i);
            for (int y = 0; y < kHeight; ++y) {
                out.write(reinterpret_cast<const char*>(image.bytes() + y * image.stride()), kWidth * 4);
            }
        }
    }
    auto mapped = base::MappedFile::open(raw);
    if (!mapped) {
        std::printf("could not read back %s\n", raw.c_str());
        return 1;
    }

    const double writerTime = encodeWithWriter(*mapped, folder + "/writer.mp4");
    const double ffmpegTime = encodeWithFfmpeg(raw, folder + "/ffmpeg.mp4");
    if (writerTime <= 0 || ffmpegTime <= 0) return 1;
    const double writerFps = kFrames / writerTime;
    const double ffmpegFps = kFrames / ffmpegTime;
    std::printf("movie writer: %7.1f fps  %6.2f s  %8llu bytes  %5.1fx real time (target >= 3x)\n", writerFps,
                writerTime, static_cast<unsigned long long>(fileSize(folder + "/writer.mp4")),
                writerFps / kFramesPerSecond);
    std::printf("ffmpeg:       %7.1f fps  %6.2f s  %8llu bytes\n", ffmpegFps, ffmpegTime,
                static_cast<unsigned long long>(fileSize(folder + "/ffmpeg.mp4")));
    std::printf("writer / ffmpeg throughput: %.2f (target >= 0.9)\n", writerFps / ffmpegFps);

    const auto start = std::chrono::steady_clock::now();
    auto session = media::ExportSession::create(folder + "/writer.mp4", media::ExportPreset::mediumQuality);
    session->setOutputPath(folder + "/upload.mp4");
    session->setShouldOptimizeForNetworkUse(true);
    std::promise<void> exported;
    session->exportAsynchronously([&] { exported.set_value(); });
    exported.get_future().wait();
    if (session->status() != media::ExportSession::Status::completed) {
        std::printf("export failed: %s\n", session->error()->description.c_str());
        return 1;
    }
    const double exportTime = seconds(start);
    const auto in = fileSize(folder + "/writer.mp4"), out = fileSize(folder + "/upload.mp4");
    std::printf("export (medium quality): %.2f s, %llu -> %llu bytes (%.0f%% of the input)\n", exportTime,
                static_cast<unsigned long long>(in), static_cast<unsigned long long>(out), 100.0 * out / in);

    for (const char* name : {"frames.bgra", "writer.mp4", "ffmpeg.mp4", "upload.mp4"}) files.removeItem(folder + "/" + name);
    files.removeItem(folder);
    return 0;
}
