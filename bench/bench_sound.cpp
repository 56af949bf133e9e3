// Sound decoding speed and playback memory.
//   BM_BareLibmad      the floor: libmad decoding the whole file from memory, nothing else
//   BM_Mp3Stream       our decoder: file reads, frame mapping, float conversion, the ring
//   BM_Mp3Scan         what a load costs before COMPLETE (frame scan and encoder header)
//   BM_PlayThroughNull a whole playback: decoding plus mixing, pulled by the null sink
// The counter "xRealTime" is seconds of audio per second of work. Before the benchmarks the
// program plays a 5-minute file through the null sink and prints the peak resident memory it
// added. The MP3 files are generated with sox and lame on first use, into a folder of the
// system's temporary folder that the bench opens as a book's folder (a smoke run makes them a
// few seconds long).
#include <benchmark/benchmark.h>
#include <mad.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/Smoke.h"
#include "platform/core/BookFile.h"
#include "platform/core/Runtime.h"
#include "platform/media/AudioEngine.h"
#include "platform/media/MediaWorker.h"
#include "platform/media/Mp3Info.h"
#include "platform/media/Mp3Stream.h"
#include "platform/media/NullAudioSink.h"
#include "platform/media/Sound.h"

namespace {

namespace fs = std::filesystem;

// A sound is played as a book plays its music: named relative to the book's folder, which is
// this one (a book may not name a file by an absolute path).
const fs::path& soundFolder() {
    static const fs::path folder = fs::temp_directory_path() / "vorel-bench-sound";
    return folder;
}

// The full path of a generated file of the given length, made on first use.
std::string makeMp3(int seconds) {
    const std::string name = "vorel_bench_" + std::to_string(seconds) + "s";
    const fs::path mp3 = soundFolder() / (name + ".mp3");
    if (fs::exists(mp3)) return mp3.string();
    fs::create_directories(soundFolder());
    // Made under names of this process and then renamed, so that a bench running beside this
    // one never reads a half-written file.
    const std::string part = (soundFolder() / name).string() + "." + std::to_string(getpid());
    // Stereo music-like material: pink noise on one side, a sweeping tone on the other.
    std::string cmd = "sox -n -r 44100 -c 2 -b 16 " + part + ".wav synth " + std::to_string(seconds) +
                      " pinknoise sine 110-1760 vol 0.4 && lame --quiet -b 128 " + part + ".wav " + part +
                      ".mp3 && mv " + part + ".mp3 " + mp3.string();
    const int status = std::system(cmd.c_str());
    std::error_code ec;
    fs::remove(part + ".wav", ec);
    if (status != 0) {
        std::cerr << "bench_sound: could not make " << mp3 << " (needs sox and lame)\n";
        std::exit(1);
    }
    return mp3.string();
}

// The lengths of the two files: three and five minutes.
int shortSeconds() {
    return bench::sized(180, 3);
}
int longSeconds() {
    return bench::sized(300, 5);
}

std::vector<unsigned char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// The file opened as a book opens its music: beneath its folder.
std::shared_ptr<const rt::BookFile> openMp3(const std::string& path) {
    std::filesystem::path file(path);
    return std::make_shared<const rt::BookFile>(
        rt::BookFile::openIn(file.parent_path(), file.filename().string(), rt::BookFile::Kind::Music));
}

double audioSeconds(const std::string& path) {
    rt::Mp3Info info;
    std::string error;
    rt::Mp3Info::scan(*openMp3(path), info, error);
    return info.lengthMs() / 1000.0;
}

void BM_BareLibmad(benchmark::State& state) {
    std::string path = makeMp3(shortSeconds());
    auto data = readAll(path);
    data.resize(data.size() + MAD_BUFFER_GUARD, 0);
    long long samples = 0;
    for (auto _ : state) {
        mad_stream stream;
        mad_frame frame;
        mad_synth synth;
        mad_stream_init(&stream);
        mad_frame_init(&frame);
        mad_synth_init(&synth);
        mad_stream_buffer(&stream, data.data(), data.size());
        long long acc = 0;
        samples = 0;
        for (;;) {
            if (mad_frame_decode(&frame, &stream) == -1) {
                if (MAD_RECOVERABLE(stream.error)) continue;
                break;
            }
            mad_synth_frame(&synth, &frame);
            acc += synth.pcm.samples[0][0];
            samples += synth.pcm.length;
        }
        benchmark::DoNotOptimize(acc);
        mad_synth_finish(&synth);
        mad_frame_finish(&frame);
        mad_stream_finish(&stream);
    }
    state.counters["xRealTime"] =
        benchmark::Counter(double(samples) / 44100.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareLibmad)->Unit(benchmark::kMillisecond)->MinTime(bench::minTime(2.0));

void BM_Mp3Stream(benchmark::State& state) {
    std::string path = makeMp3(shortSeconds());
    auto info = std::make_shared<rt::Mp3Info>();
    std::string error;
    auto file = openMp3(path);
    rt::Mp3Info::scan(*file, *info, error);
    std::vector<float> buf(1024 * 2);
    for (auto _ : state) {
        rt::Mp3Stream s(info, file, 0);
        float acc = 0;
        while (size_t n = s.read(buf.data(), 1024, true)) {
            acc += buf[0];
            if (n < 1024) break;
        }
        benchmark::DoNotOptimize(acc);
    }
    state.counters["xRealTime"] =
        benchmark::Counter(info->lengthMs() / 1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mp3Stream)->Unit(benchmark::kMillisecond)->MinTime(bench::minTime(2.0));

void BM_Mp3Scan(benchmark::State& state) {
    std::string path = makeMp3(shortSeconds());
    for (auto _ : state) {
        rt::Mp3Info info;
        std::string error;
        benchmark::DoNotOptimize(rt::Mp3Info::scan(*openMp3(path), info, error));
    }
}
BENCHMARK(BM_Mp3Scan)->Unit(benchmark::kMillisecond);

double g_now = 0;

// Plays a whole file through the null sink in 20 ms ticks; returns the seconds of audio.
double playThroughNull(const std::string& path) {
    auto sound = std::make_shared<rt::Sound>();
    sound->load(rt::URLRequest{rt::fromUtf8(fs::path(path).filename().string())});
    rt::MediaWorker::instance().waitIdle();
    rt::Runtime::queue().drain();
    auto channel = sound->play(0);
    double end = g_now + sound->length() + 40;
    while (g_now < end) {
        g_now += 20;
        rt::Runtime::runTickHooks(g_now);
        rt::Runtime::queue().drain();
    }
    return sound->length() / 1000.0;
}

void BM_PlayThroughNull(benchmark::State& state) {
    std::string path = makeMp3(shortSeconds());
    double seconds = 0;
    for (auto _ : state) seconds = playThroughNull(path);
    state.counters["xRealTime"] = benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayThroughNull)->Unit(benchmark::kMillisecond)->MinTime(bench::minTime(2.0));

long peakKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    rt::Runtime::setClock([] { return g_now; });
    rt::AudioEngine::instance().setSink(std::make_unique<rt::NullAudioSink>());
    rt::Runtime::setBookDir(soundFolder());
    std::string five = makeMp3(longSeconds());
    std::string three = makeMp3(shortSeconds());
    // Memory first, before any benchmark holds a whole file.
    long before = peakKb();
    double seconds = playThroughNull(five);
    long after = peakKb();
    std::printf("peak resident memory added by playing %.0f s of MP3 (%.1f MB file): %.2f MB\n", seconds,
                double(std::filesystem::file_size(five)) / 1e6, double(after - before) / 1024.0);
    std::printf("the file the benchmarks decode: %.1f s of audio, %.2f MB\n", audioSeconds(three),
                double(std::filesystem::file_size(three)) / 1e6);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
