// Decoding and rendering a 5 MB .mr document, against the Base64 and AES
// stages alone done by the system's tools on the same file:
//   base64 -d FILE | openssl enc -d -aes-128-ecb -nopad -K KEY > /dev/null
// Both run in the same process run; the ratio of their times ends the output.
// Beside them, the pass that takes resource hints out of the rendered page.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/sysutil/text_conversion.h"
#include "reader/document/document_key.h"
#include "reader/document/document_loader.h"
#include "reader/document/question_entry.h"
#include "reader/document/resource_hints.h"
#include "tools/mrdoc/document_writer.h"

extern char** environ;

namespace {

// A key of the benchmark's own, handed to the reader through its setting and
// to openssl on its command line.
constexpr char kBenchKey[] = "2b7e151628aed2a6abf7158809cf4f3c";
constexpr std::size_t kDocumentBytes = 5u << 20;

std::string g_path;

// Questions of every kind with options, sub-questions and explanations, about
// as a paper of the service looks, repeated until the .mr file reaches 5 MB
// (Base64 in lines makes 4 characters of 3 bytes).
std::string MakePlainDocument() {
    const std::string text =
        "<p>已知函数 <i>f</i>(<i>x</i>) = <i>x</i><sup>2</sup> − 2<i>x</i> + 3，"
        "求函数在区间 [0, 3] 上的最大值与最小值。</p>";
    std::string questions, subs, answers;
    const std::size_t target = kDocumentBytes / 4 * 3 * 76 / 77;
    int id = 0;
    while (questions.size() + subs.size() + answers.size() < target) {
        ++id;
        const int type = id % 6 + 1;
        const std::string ids = std::to_string(id);
        questions += std::string(questions.empty() ? "" : ",") +
                     "{\"paperId\":1,\"quesId\":" + ids +
                     ",\"baseTypeId\":" + std::to_string(type) +
                     ",\"displayType\":" + std::to_string(id % 3 == 0 ? 4 : id % 3) +
                     ",\"title\":\"" + text +
                     "\",\"options\":\"{\\\"a\\\":\\\"1\\\",\\\"b\\\":\\\"2\\\",\\\"c\\\":"
                     "\\\"3\\\",\\\"d\\\":\\\"<i>x</i>\\\"}\",\"answer\":\"<p>B</p>\"}";
        if (type == 6) {
            for (int n = 1; n <= 3; ++n) {
                subs += std::string(subs.empty() ? "" : ",") + "{\"parentId\":" + ids +
                        ",\"pageNum\":" + std::to_string(n) +
                        ",\"typeId\":" + std::to_string(n - 1) +
                        ",\"displayType\":" + std::to_string(n) + ",\"subTitle\":\"" + text +
                        "\",\"subOptions\":\"{\\\"a\\\":\\\"甲\\\",\\\"b\\\":\\\"乙\\\","
                        "\\\"c\\\":\\\"丙\\\",\\\"d\\\":\\\"丁\\\"}\",\"subAnswer\":\"乙\"}";
            }
        }
        answers += std::string(answers.empty() ? "" : ",") + "{\"ques_id\":" + ids +
                   ",\"title\":\"解析\",\"content\":\"  " + text + "\"}";
    }
    return "{\"questionList\":[" + questions + "],\"subQuesList\":[" + subs + "],\"answerList\":[" +
           answers + "]}";
}

void LoadDocument(benchmark::State& state) {
    const int answers = static_cast<int>(state.range(0));
    const std::wstring path = Utf8ToWide(g_path);
    std::size_t pageBytes = 0;
    for (auto _ : state) {
        mirel::reader::QuestionEntryList entries;
        std::string page;
        if (mirel::reader::LoadDocument(page, path, answers, entries) !=
            mirel::reader::DocumentStatus::kRendered) {
            state.SkipWithError("the document did not render");
            return;
        }
        pageBytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["page_bytes"] = static_cast<double>(pageBytes);
}

// Taking the resource hints out of that page (it has none, like most): what
// building the whole page costs beyond LoadDocument.
void RemoveResourceHints(benchmark::State& state) {
    mirel::reader::QuestionEntryList entries;
    std::string page;
    if (mirel::reader::LoadDocument(page, Utf8ToWide(g_path), 0, entries) !=
        mirel::reader::DocumentStatus::kRendered) {
        state.SkipWithError("the document did not render");
        return;
    }
    for (auto _ : state) {
        mirel::reader::RemoveResourceHints(page);
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["page_bytes"] = static_cast<double>(page.size());
}

// The pipeline without a shell: base64's output is openssl's input.
bool RunPipeline() {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t decodeActions, decipherActions;
    posix_spawn_file_actions_init(&decodeActions);
    posix_spawn_file_actions_adddup2(&decodeActions, pipeFds[1], 1);
    posix_spawn_file_actions_init(&decipherActions);
    posix_spawn_file_actions_adddup2(&decipherActions, pipeFds[0], 0);
    posix_spawn_file_actions_addopen(&decipherActions, 1, "/dev/null", O_WRONLY, 0);

    std::string path = g_path;
    std::string key = kBenchKey;
    char base64[] = "base64", minusD[] = "-d";
    char openssl[] = "openssl", enc[] = "enc", dec[] = "-d", cipher[] = "-aes-128-ecb",
         nopad[] = "-nopad", minusK[] = "-K";
    char* decodeArgs[] = {base64, minusD, path.data(), nullptr};
    char* decipherArgs[] = {openssl, enc, dec, cipher, nopad, minusK, key.data(), nullptr};

    pid_t decoder = 0, decipherer = 0;
    const bool started =
        posix_spawnp(&decoder, "base64", &decodeActions, nullptr, decodeArgs, environ) == 0 &&
        posix_spawnp(&decipherer, "openssl", &decipherActions, nullptr, decipherArgs, environ) == 0;
    close(pipeFds[0]);
    close(pipeFds[1]);
    posix_spawn_file_actions_destroy(&decodeActions);
    posix_spawn_file_actions_destroy(&decipherActions);
    bool ok = started;
    for (pid_t child : {decoder, decipherer}) {
        int status = 0;
        if (child > 0 && (waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
                          WEXITSTATUS(status) != 0)) {
            ok = false;
        }
    }
    return ok;
}

void Base64DecodeAndOpenSsl(benchmark::State& state) {
    for (auto _ : state) {
        if (!RunPipeline()) {
            state.SkipWithError("base64 -d | openssl enc -d failed");
            return;
        }
    }
}

// A few iterations alone are dominated by the heap's first growth.
BENCHMARK(LoadDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(Base64DecodeAndOpenSsl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(RemoveResourceHints)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Keeps each benchmark's real time per iteration for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setenv("MIREL_DOCUMENT_KEY", kBenchKey, 1);

    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mirel-document-bench.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a folder for the document\n");
        return 1;
    }
    const std::string dir = pattern;
    g_path = dir + "/bench.mr";

    mirel::reader::DocumentKey key;
    if (!mirel::reader::GetDocumentKey(key)) {
        return 1;
    }
    const std::string text = mirel::mrdoc::EncodeDocument(MakePlainDocument(), key);
    std::ofstream(g_path, std::ios::binary) << text;
    std::printf("document: %s, %zu bytes\n", g_path.c_str(), text.size());

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    double pipeline = 0;
    for (const auto& [name, time] : reporter.times) {
        if (name.rfind("Base64DecodeAndOpenSsl", 0) == 0) {
            pipeline = time;
        }
    }
    for (const auto& [name, time] : reporter.times) {
        if (name.rfind("LoadDocument", 0) == 0 && pipeline > 0) {
            std::printf("%s: %.1f ms; base64 -d | openssl: %.1f ms; ratio %.2f\n", name.c_str(),
                        time, pipeline, time / pipeline);
        }
    }
    std::remove(g_path.c_str());
    rmdir(dir.c_str());
    return 0;
}
