// velk-bench-media: the agent's screen recorder recording a changing screen for 10 s (drawing every frame at its
// real size and quality, encoding it and the microphone's sound, a tone, as a user's recording does), against the
// ffmpeg command line encoding the same drawn frames and a tone with the same settings, live as the recorder gets
// them: the frames handed to it on a clock at the recording's rate for the same 10 s, one dropped when ffmpeg has
// not taken the one before in time, as the recorder drops a frame it cannot take, and the sound read at its own
// rate (so both live through the same spell of the machine); then the movie writer
// alone, fed as the recorder feeds it, against ffmpeg at two sizes: the recorder's frames (the 390 x 844 point
// screen at quality "good", 30 frames a second) and the window's pixels at scale 3 (1170 x 2532), on one core and
// on every core this process may use. Each run is a process of its own; pairs alternate which side runs first.
// Figures: processor time, whole-process time and peak memory. Goals: the recorder keeps, in every run, at least
// 0.98 of the frames ffmpeg keeps in the same pair and, drawing included, takes no more processor time than ffmpeg
// takes to encode; the writer records at least 3 x real time at the recorder's size and is never slower than
// ffmpeg; each under 1.5 x ffmpeg's memory.
//
// `--writer WIDTH HEIGHT FPS FRAMES FRAMES_FILE LOOP AUDIO_FILE OUTPUT` is the writer's side of one run;
// `--recorder SECONDS FOLDER` is the recorder's, and prints the frames it appended.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <velk/base/Console.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/base/SerialQueue.hpp>
#include <velk/capture/ScreenRecorder.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/media/GeneratedAudioSource.hpp>
#include <velk/media/MovieWriter.hpp>
#include <velk/media/PixelBufferPool.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Renderer.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/ShapeLayer.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/Window.hpp>
#include "support/BenchTable.hpp"
#include "support/ProcessRun.hpp"

using namespace velk;
using bench::BenchTable;
using bench::ProcessRun;

namespace {

namespace fs = std::filesystem;

constexpr double kPointWidth = 390;
constexpr double kPointHeight = 844;
constexpr int kFramesPerSecond = 30;
constexpr int kSampleRate = 16000;
constexpr int kAudioRun = 1024;  // samples per microphone buffer
// The recorder's processor time sits a few hundredths under ffmpeg's: five pairs, so that a median does not tip on
// one of them.
constexpr int kRounds = 5;
// On every core a spell of the machine slows whichever side it meets by a tenth or more, and spells last seconds:
// a writer's pairs of a second or two each need more of them than a spell can cover for their median to hold.
constexpr int kAllCoresRounds = 15;
constexpr const char* kPreset = "veryfast";
constexpr int kQuality = 23;
constexpr int kKeyFrameSeconds = 2;
constexpr int kAudioBitRate = 64000;
constexpr double kRecorderSeconds = 10;
constexpr int kRecorderLoop = 60;  // distinct frames of the recorded screen, repeated

struct Case {
    const char* name;
    double scale;   // pixels per point
    int frames;     // the recording's length
    int loop;       // distinct frames, repeated
};

// The screen recorder's own frames, and the window's pixels at scale 3.
constexpr Case kCases[] = {
    {"writer 390x844", 1, 10 * kFramesPerSecond, kRecorderLoop},
    {"window 1170x2532", 3, 3 * kFramesPerSecond, 20},
};

// A screen like the agent's form: a navigation bar, a scrolling list of rows, a button and a progress ring.
class AppScreen {
public:
    AppScreen() : root_(std::make_shared<ui::View>(gfx::Rect{0, 0, kPointWidth, kPointHeight})) {
        root_->setBackgroundColor(gfx::Color::rgba(0.96, 0.96, 0.97));
        list_ = std::make_shared<ui::View>(gfx::Rect{0, 100, kPointWidth, 2000});
        root_->addSubview(list_);
        for (int row = 0; row < 30; ++row) {
            auto cell = std::make_shared<ui::View>(gfx::Rect{16, row * 64.0, kPointWidth - 32.0, 56});
            cell->setBackgroundColor(gfx::Color::whiteColor());
            cell->layer().cornerRadius = 10;
            auto title = std::make_shared<ui::Label>(gfx::Rect{12, 8, kPointWidth - 56.0, 20});
            title->setText("Report #" + std::to_string(1000 + row) + " - screen freezes on submit");
            title->setFont(gfx::Font::systemFont(15, gfx::FontWeight::semibold));
            auto detail = std::make_shared<ui::Label>(gfx::Rect{12, 30, kPointWidth - 56.0, 18});
            detail->setText("Tapped the button twice, nothing happened for a while");
            detail->setFont(gfx::Font::systemFont(13));
            detail->setTextColor(gfx::Color::gray());
            cell->addSubview(title);
            cell->addSubview(detail);
            list_->addSubview(cell);
        }
        auto bar = std::make_shared<ui::View>(gfx::Rect{0, 0, kPointWidth, 96});
        bar->setBackgroundColor(gfx::Color::systemBlue());
        auto heading = std::make_shared<ui::Label>(gfx::Rect{16, 52, kPointWidth - 32.0, 28});
        heading->setText("Send feedback");
        heading->setFont(gfx::Font::systemFont(22, gfx::FontWeight::bold));
        heading->setTextColor(gfx::Color::whiteColor());
        bar->addSubview(heading);
        root_->addSubview(bar);
        auto button = std::make_shared<ui::View>(gfx::Rect{kPointWidth - 84.0, kPointHeight - 120.0, 64, 64});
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

    // The screen as it shows at frame `frame` of `frames` distinct ones.
    void show(int frame, int frames) {
        list_->setFrame({0, 100 - std::fmod(frame * 6.0, 1200.0), kPointWidth, 2000});
        ring_->strokeEnd = static_cast<double>(frame) / frames;
    }

    gfx::Image render(int frame, int frames, double scale) {
        show(frame, frames);
        return ui::Renderer::render(*root_, scale);
    }

    const std::shared_ptr<ui::View>& root() const { return root_; }

private:
    std::shared_ptr<ui::View> root_;
    std::shared_ptr<ui::View> list_;
    std::shared_ptr<ui::ShapeLayer> ring_;
};

int pixels(double points, double scale) {
    return static_cast<int>(points * scale);
}

// The writer's side: buffers appended from a serial queue as the capture delivers them, one job per frame.
int recordWithWriter(int width, int height, int fps, int frames, const std::string& framesFile, int loop,
                     const std::string& audioFile, const std::string& output) {
    base::Error error;
    auto writer = media::MovieWriter::create(output, media::FileType::mp4, &error);
    if (!writer) {
        std::fprintf(stderr, "writer: %s\n", error.description.c_str());
        return 1;
    }
    auto video = media::MovieWriterInput::makeVideo({.width = width,
                                                     .height = height,
                                                     .frameRate = double(fps),
                                                     .quality = kQuality,
                                                     .preset = kPreset,
                                                     .keyFrameIntervalSeconds = kKeyFrameSeconds});
    auto audio = media::MovieWriterInput::makeAudio({.sampleRate = kSampleRate, .channels = 1, .bitRate = kAudioBitRate});
    writer->addInput(audio);
    writer->addInput(video);
    writer->startWriting();
    writer->startSession(media::MediaTime::zero());

    const int frameFile = ::open(framesFile.c_str(), O_RDONLY | O_CLOEXEC);
    const int soundFile = ::open(audioFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (frameFile < 0 || soundFile < 0) return 1;
    auto pool = media::PixelBufferPool::create(width, height);
    base::SerialQueue capture("bench.capture");
    std::int64_t samplesSent = 0;
    bool readFailed = false;
    for (int i = 0; i < frames; ++i) {
        capture.async([&, i] {
            auto buffer = pool->createPixelBuffer();
            // The frame stands for one the recorder draws into the buffer: each byte copied in once, with as few
            // calls as ffmpeg's reads of whole frames (a call per row would time the system calls, not the writer).
            const std::size_t row = static_cast<std::size_t>(width) * 4;
            off_t at = static_cast<off_t>(i % loop) * static_cast<off_t>(row) * height;
            std::vector<iovec> rows(static_cast<std::size_t>(height));
            for (int y = 0; y < height; ++y) {
                rows[static_cast<std::size_t>(y)] = {buffer->baseAddress() + y * buffer->bytesPerRow(), row};
            }
            for (std::size_t first = 0; first < rows.size(); first += IOV_MAX) {
                const int count = static_cast<int>(std::min<std::size_t>(IOV_MAX, rows.size() - first));
                const ssize_t length = static_cast<ssize_t>(row) * count;
                readFailed |= ::preadv(frameFile, rows.data() + first, count, at) != length;
                at += length;
            }
            video->append(media::SampleBuffer::makeVideo(buffer, media::MediaTime::make(i, fps)));
            // The microphone's runs up to this frame's end.
            const std::int64_t due = static_cast<std::int64_t>(i + 1) * kSampleRate / fps;
            while (samplesSent + kAudioRun <= due) {
                std::vector<std::int16_t> samples(kAudioRun);
                readFailed |= ::pread(soundFile, samples.data(), kAudioRun * 2, samplesSent * 2) != kAudioRun * 2;
                audio->append(media::SampleBuffer::makeAudio(std::move(samples), kSampleRate, 1,
                                                             media::MediaTime::make(samplesSent, kSampleRate)));
                samplesSent += kAudioRun;
            }
        });
    }
    capture.sync([] {});
    video->markAsFinished();
    audio->markAsFinished();
    std::promise<void> done;
    writer->finishWriting([&] { done.set_value(); });
    done.get_future().wait();
    ::close(frameFile);
    ::close(soundFile);
    if (readFailed || writer->status() != media::MovieWriter::Status::completed) {
        std::fprintf(stderr, "writer: %s\n", readFailed ? "short read" : writer->error()->description.c_str());
        return 1;
    }
    return 0;
}

// The recorder's side: the screen in a window, recorded by the agent's screen recorder at its defaults for
// `seconds` of real time while it changes frame after frame; the movie goes into `folder`.
int recordWithRecorder(double seconds, const std::string& folder) {
    base::console().setEnabled(false);  // the agent's console lines would mix with the figure
    base::FileManager::defaultManager().setDocumentsDirectory(folder);
    // The microphone hears a tone, as ffmpeg's sound is one: silence would encode to almost nothing.
    media::AudioSource::setDefaultFactory(
        [](int sampleRate, int channels) { return media::GeneratedAudioSource::makeTone(sampleRate, channels); });
    ui::Screen::main().setSize({kPointWidth, kPointHeight});
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, kPointWidth, kPointHeight});
    AppScreen screen;
    window->addSubview(screen.root());
    window->makeKeyAndVisible();
    auto recorder = std::make_shared<ScreenRecorder>();
    auto& loop = base::RunLoop::main();
    std::optional<std::optional<base::Error>> started, stopped;
    recorder->startRecording([&](std::optional<base::Error> error) {
        if (!started) started.emplace(std::move(error));
    });
    loop.runUntil([&] { return started.has_value(); }, 10);
    if (!started || *started) {
        std::fprintf(stderr, "recorder: %s\n", started ? (*started)->description.c_str() : "did not start");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    while (elapsed() < seconds) {
        // The frame due now, as the frames handed to ffmpeg were drawn.
        screen.show(static_cast<int>(elapsed() * kFramesPerSecond) % kRecorderLoop, kRecorderLoop);
        loop.runOnce(1.0 / kFramesPerSecond);
    }
    const std::size_t frames = recorder->appendedFrameCount();
    recorder->stopRecording([&](std::optional<base::Error> error) { stopped.emplace(std::move(error)); });
    loop.runUntil([&] { return stopped.has_value(); }, 60);
    if (!stopped || *stopped) {
        std::fprintf(stderr, "recorder: %s\n", stopped ? (*stopped)->description.c_str() : "did not finish");
        return 1;
    }
    std::printf("%zu\n", frames);
    return 0;
}

// Without `framesFile`, ffmpeg takes its frames on its standard input as they come and its sound at the sound's own
// rate, as in a recording; with it, it reads both as fast as it can, `frames` frames of the file's looped.
std::vector<std::string> ffmpegCommand(int width, int height, int frames, const std::string& framesFile,
                                       const std::string& audioFile, const std::string& output) {
    const bool live = framesFile.empty();
    std::vector<std::string> command = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    if (!live) command.insert(command.end(), {"-stream_loop", "-1"});
    command.insert(command.end(), {"-f", "rawvideo", "-pix_fmt", "bgra", "-s",
                                   std::to_string(width) + "x" + std::to_string(height), "-r",
                                   std::to_string(kFramesPerSecond), "-i", live ? "pipe:0" : framesFile});
    if (live) command.push_back("-re");
    command.insert(command.end(), {"-f", "s16le", "-ar", std::to_string(kSampleRate), "-ac", "1", "-i", audioFile});
    if (!live) command.insert(command.end(), {"-frames:v", std::to_string(frames)});
    command.insert(command.end(), {"-sws_flags", "bicubic", "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", kPreset,
                                   "-crf", std::to_string(kQuality), "-g", std::to_string(kKeyFrameSeconds * kFramesPerSecond),
                                   "-c:a", "aac", "-b:a", std::to_string(kAudioBitRate), output});
    return command;
}

// Hands ffmpeg (its standard input, `input`) the recording's frames live, as a screen gives them: one every 1/30 s,
// `count` of them, from when ffmpeg has taken the first. A frame is written whole while ffmpeg takes it; one whose
// time comes before ffmpeg has taken the one before is dropped, as the recorder drops a frame it cannot take in time.
// Returns the frames ffmpeg took.
int feedLive(int input, const std::string& pixels, std::size_t frameBytes, int loop, int count) {
    using Clock = std::chrono::steady_clock;
    // An ffmpeg that failed and left: the write says so, instead of the signal ending this program (this thread only).
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    ::fcntl(input, F_SETFL, ::fcntl(input, F_GETFL) | O_NONBLOCK);
    int taken = 0;
    const char* frame = pixels.data();
    std::size_t left = frameBytes;
    // Writes what ffmpeg takes of the frame until it has it all or `until` comes; false once ffmpeg is gone.
    const auto hand = [&](std::optional<Clock::time_point> until) {
        while (left > 0) {
            const ssize_t wrote = ::write(input, frame, left);
            if (wrote > 0) {
                frame += wrote;
                left -= static_cast<std::size_t>(wrote);
                taken += left == 0;
                continue;
            }
            if (wrote < 0 && errno != EAGAIN && errno != EINTR) return false;
            const auto now = Clock::now();
            if (until && now >= *until) return true;
            const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(until ? *until - now : std::chrono::seconds(1));
            const timespec timeout{static_cast<time_t>(wait.count() / 1'000'000'000), static_cast<long>(wait.count() % 1'000'000'000)};
            pollfd ready{input, POLLOUT, 0};
            ::ppoll(&ready, 1, &timeout, nullptr);
        }
        return true;
    };
    // ffmpeg starts reading once it has started: the recording's time starts with the first frame it takes.
    if (!hand(std::nullopt)) return taken;
    const auto start = Clock::now();
    for (int i = 1; i < count; ++i) {
        const auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(i) / kFramesPerSecond));
        if (!hand(due)) return taken;
        std::this_thread::sleep_until(due);
        if (left > 0) continue;  // the one before is not taken yet: this one is lost
        frame = pixels.data() + static_cast<std::size_t>(i % loop) * frameBytes;
        left = frameBytes;
    }
    hand(std::nullopt);
    return taken;
}

void writeFrames(const Case& c, std::ostream& out) {
    AppScreen screen;
    const int width = pixels(kPointWidth, c.scale);
    for (int i = 0; i < c.loop; ++i) {
        const gfx::Image image = screen.render(i, c.loop, c.scale);
        for (int y = 0; y < image.pixelHeight(); ++y) {
            out.write(reinterpret_cast<const char*>(image.bytes() + y * image.stride()), width * 4);
        }
    }
}

void writeSound(int frames, const std::string& path) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * kSampleRate / kFramesPerSecond + kAudioRun);
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        samples[i] = static_cast<std::int16_t>(6000 * std::sin(i * 2 * M_PI * 440 / kSampleRate) + (noise >> 24) - 128);
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
}

// Runs the two sides of a pair, the first one first on even rounds and last on odd ones: a machine that
// slows down or speeds up over a run tilts neither side. `feed`, when given, writes the peer's standard input.
std::pair<ProcessRun, ProcessRun> runPair(int round, const std::vector<std::string>& ours,
                                          const std::vector<std::string>& theirs, int cores = 0,
                                          const std::function<void(int input)>& feed = {}) {
    if (round % 2 == 0) {
        ProcessRun first = ProcessRun::run(ours, cores);
        return {first, ProcessRun::run(theirs, cores, feed)};
    }
    ProcessRun second = ProcessRun::run(theirs, cores, feed);
    return {ProcessRun::run(ours, cores), second};
}

// The screen recorder against ffmpeg encoding the frames it draws; false when a side failed.
bool compareRecorder(const std::string& self, const fs::path& folder) {
    const int width = pixels(kPointWidth, 1), height = pixels(kPointHeight, 1);
    const int frames = static_cast<int>(kRecorderSeconds * kFramesPerSecond);
    const std::string soundFile = (folder / "sound.raw").string();
    const std::string theirs = (folder / "ffmpeg.mp4").string(), movies = (folder / "recorder").string();
    fs::create_directories(movies);
    // Kept in memory: they are handed to ffmpeg live, from this process.
    std::ostringstream frameStream;
    writeFrames({"recorder", 1, frames, kRecorderLoop}, frameStream);
    const std::string drawn = std::move(frameStream).str();
    writeSound(frames, soundFile);
    const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 4;
    std::vector<double> ourCpu, peerCpu, cpuRatios, ourPeaks, peerPeaks;
    // Each pair's frames kept, ours and ffmpeg's.
    std::vector<std::pair<int, int>> kept;
    for (int round = 0; round < kRounds; ++round) {
        fs::remove(theirs);
        int taken = 0;
        const auto feed = [&](int input) { taken = feedLive(input, drawn, frameBytes, kRecorderLoop, frames); };
        const std::vector<std::string> ours = {self, "--recorder", std::to_string(kRecorderSeconds), movies};
        const std::vector<std::string> peer = ffmpegCommand(width, height, frames, "", soundFile, theirs);
        const auto [recorder, ffmpeg] = runPair(round, ours, peer, 0, feed);
        int appended = 0;
        if (recorder.exitCode != 0 || std::sscanf(recorder.output.c_str(), "%d", &appended) != 1 || ffmpeg.exitCode != 0 ||
            taken == 0) {
            const bool ffmpegFailed = ffmpeg.exitCode != 0 || taken == 0;
            std::printf("screen recorder: the %s failed\n", ffmpegFailed ? "ffmpeg run" : "recorder");
            return false;
        }
        ourCpu.push_back(recorder.cpuSeconds);
        peerCpu.push_back(ffmpeg.cpuSeconds);
        cpuRatios.push_back(recorder.cpuSeconds / ffmpeg.cpuSeconds);
        kept.emplace_back(appended, taken);
        ourPeaks.push_back(recorder.peakMiB);
        peerPeaks.push_back(ffmpeg.peakMiB);
    }
    const std::string what = "screen recorder, 10 s";
    const double cpuRatio = BenchTable::median(cpuRatios);
    BenchTable::add({what, BenchTable::seconds(BenchTable::median(ourCpu)) + " cpu",
                     BenchTable::seconds(BenchTable::median(peerCpu)) + " cpu", cpuRatio, "ratio <= 1.00",
                     cpuRatio <= 1.0});
    // Every run keeps its frames, not most of them: the row gives the pair where ours kept the least of ffmpeg's.
    const auto share = [](const std::pair<int, int>& pair) { return double(pair.first) / pair.second; };
    const auto worst = *std::min_element(kept.begin(), kept.end(),
                                         [&](const auto& a, const auto& b) { return share(a) < share(b); });
    BenchTable::add({what + ", frames kept", std::to_string(worst.first) + " frames (worst pair)",
                     std::to_string(worst.second) + " frames", share(worst), "ratio >= 0.98", share(worst) >= 0.98});
    const double ourPeak = BenchTable::median(ourPeaks), peerPeak = BenchTable::median(peerPeaks);
    BenchTable::add({what + ", peak memory", BenchTable::mebibytes(ourPeak), BenchTable::mebibytes(peerPeak),
                     ourPeak / peerPeak, "ratio <= 1.50", ourPeak <= 1.5 * peerPeak});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--recorder") return recordWithRecorder(std::atof(argv[2]), argv[3]);
    if (argc == 10 && std::string(argv[1]) == "--writer") {
        return recordWithWriter(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                                argv[6], std::atoi(argv[7]), argv[8], argv[9]);
    }
    const fs::path folder = fs::temp_directory_path() / ("velk-bench-media-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    struct Cleanup {
        fs::path folder;
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } cleanup{folder};
    const std::string self = fs::canonical("/proc/self/exe").string();
    const int allCores = ProcessRun::availableCores();
    std::printf("Recording H.264 + AAC, processor and whole-process time and peak memory, medians of %d interleaved "
                "pairs (%d on every core)\n", kRounds, kAllCoresRounds);
    bool ran = compareRecorder(self, folder);
    for (const Case& c : kCases) {
        const int width = pixels(kPointWidth, c.scale), height = pixels(kPointHeight, c.scale);
        const std::string framesFile = (folder / "frames.bgra").string(), soundFile = (folder / "sound.raw").string();
        const std::string ours = (folder / "writer.mp4").string(), theirs = (folder / "ffmpeg.mp4").string();
        {
            std::ofstream out(framesFile, std::ios::binary);
            writeFrames(c, out);
        }
        writeSound(c.frames, soundFile);
        const double recorded = static_cast<double>(c.frames) / kFramesPerSecond;
        for (int cores : {1, allCores}) {
            std::vector<double> ratios, ourTimes, peerTimes, ourPeaks, peerPeaks, cpuRatios, ourCpu, peerCpu;
            const int rounds = cores == 1 ? kRounds : kAllCoresRounds;
            for (int round = 0; round < rounds && ran; ++round) {
                fs::remove(ours);
                fs::remove(theirs);
                const auto [writer, ffmpeg] = runPair(
                    round,
                    {self, "--writer", std::to_string(width), std::to_string(height), std::to_string(kFramesPerSecond),
                     std::to_string(c.frames), framesFile, std::to_string(c.loop), soundFile, ours},
                    ffmpegCommand(width, height, c.frames, framesFile, soundFile, theirs), cores);
                if (writer.exitCode != 0 || ffmpeg.exitCode != 0) {
                    std::printf("%s: the %s failed\n", c.name, writer.exitCode != 0 ? "writer" : "ffmpeg run");
                    ran = false;
                    break;
                }
                ratios.push_back(writer.wallSeconds / ffmpeg.wallSeconds);
                ourTimes.push_back(writer.wallSeconds);
                peerTimes.push_back(ffmpeg.wallSeconds);
                cpuRatios.push_back(writer.cpuSeconds / ffmpeg.cpuSeconds);
                ourCpu.push_back(writer.cpuSeconds);
                peerCpu.push_back(ffmpeg.cpuSeconds);
                ourPeaks.push_back(writer.peakMiB);
                peerPeaks.push_back(ffmpeg.peakMiB);
            }
            if (ratios.empty()) continue;
            const std::string what = std::string(c.name) + ", " + std::to_string(cores) + (cores == 1 ? " core" : " cores");
            const double ourTime = BenchTable::median(ourTimes), ratio = BenchTable::median(ratios);
            BenchTable::add({what + " time", BenchTable::seconds(ourTime), BenchTable::seconds(BenchTable::median(peerTimes)),
                             ratio, "ratio <= 1.00", ratio <= 1.0});
            // Processor time: the work done, which a busy machine does not inflate as it does the wall time.
            const double cpuRatio = BenchTable::median(cpuRatios);
            BenchTable::add({what + " cpu time", BenchTable::seconds(BenchTable::median(ourCpu)),
                             BenchTable::seconds(BenchTable::median(peerCpu)), cpuRatio, "ratio <= 1.00",
                             cpuRatio <= 1.0});
            const double ourPeak = BenchTable::median(ourPeaks), peerPeak = BenchTable::median(peerPeaks);
            BenchTable::add({what + " peak memory", BenchTable::mebibytes(ourPeak), BenchTable::mebibytes(peerPeak),
                             ourPeak / peerPeak, "ratio <= 1.50", ourPeak <= 1.5 * peerPeak});
            if (c.scale == 1) {
                const double speed = recorded / ourTime;
                char text[32];
                std::snprintf(text, sizeof text, "%.1f x", speed);
                BenchTable::add({what + " speed (real time)", text, "1.0 x", speed, ">= 3 x real time", speed >= 3});
            }
        }
    }
    return ran ? 0 : 1;
}
