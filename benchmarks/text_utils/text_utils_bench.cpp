// What replaceAllInPlace costs as the number of matches doubles, next to one exact-case pass of std::wstring
// over the same text. The work is linear when twice the matches take about twice the time.
#include "host_utils/text_utils.h"
#include "benchmarks/bench_timing.h"
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring repeated(const std::wstring& unit, size_t times)
{
    std::wstring text;
    text.reserve(unit.size() * times);
    for (size_t i = 0; i < times; i++)
        text += unit;
    return text;
}

void replaceInWstring(std::wstring& text, const std::wstring& search, const std::wstring& replacement)
{
    std::wstring out;
    size_t from = 0, at;
    while ((at = text.find(search, from)) != std::wstring::npos) {
        out.append(text, from, at - from);
        out += replacement;
        from = at + search.size();
    }
    out.append(text, from, std::wstring::npos);
    text.swap(out);
}

struct Job {
    const char* name;
    const wchar_t* unit;          // one match per unit
    const wchar_t* replacedUnit;  // the unit after replacement
    const wchar_t* token;
    const wchar_t* exactToken;    // the token as the text spells it, for std::wstring
    const wchar_t* replacement;
    size_t matchCounts[3];        // each twice the one before
};

const Job jobs[] = {
    {"growing ($x$ -> value)", L"ab$X$", L"abvalue", L"$x$", L"$X$", L"value", {20000, 40000, 80000}},
    {"shrinking ($x$ -> \"\")", L"ab$X$", L"ab", L"$x$", L"$X$", L"", {20000, 40000, 80000}},
    {"sparse ($x$ -> value)", L"$X$ a sentence of filler that holds no token at all, written out at length to "
                              L"make a long stretch of text between one match and the next one .............",
     L"value a sentence of filler that holds no token at all, written out at length to "
     L"make a long stretch of text between one match and the next one .............",
     L"$x$", L"$X$", L"value", {2000, 4000, 8000}},
};

const int runs = 5;
// Four times the matches cost at most this many times the time: linear work gives about 4, work that
// grows with the square of the matches 16. Taken over the whole range, so that one step that meets a
// cache or the allocator's change of gear does not decide it alone.
const double growthGoal = 8.0;

}  // namespace

int main()
{
    bool correct = true, goalMet = true;
    printf("%-26s %8s %9s %12s %7s %14s\n", "replaceAllInPlace", "matches", "chars", "ms", "growth",
           "wstring ms");
    for (const Job& job : jobs) {
        double previous = 0, first = 0;
        for (size_t matches : job.matchCounts) {
            std::wstring text = repeated(job.unit, matches);
            std::wstring expected = repeated(job.replacedUnit, matches);
            size_t capacity = std::max(text.size(), expected.size()) + 1;
            std::vector<wchar_t> buffer(capacity);
            wchar_t* result = nullptr;
            double ms =
                bestOf(runs, [&] { std::copy(text.c_str(), text.c_str() + text.size() + 1, buffer.begin()); },
                       [&] { result = replaceAllInPlace(buffer.data(), job.token, job.replacement, capacity); });
            if (result != buffer.data() || expected != buffer.data()) {
                printf("FAILED: %s with %zu matches gives a wrong result\n", job.name, matches);
                correct = false;
            }
            std::wstring copy;
            double baseline = bestOf(runs, [&] { copy = text; },
                                     [&] { replaceInWstring(copy, job.exactToken, job.replacement); });
            if (copy != expected) {
                printf("FAILED: the std::wstring baseline for %s gives a wrong result\n", job.name);
                correct = false;
            }
            printf("%-26s %8zu %9zu %12.3f", job.name, matches, text.size(), ms);
            if (previous > 0) {
                double growth = ms / previous;
                printf(" %7.2f", growth);
            } else {
                printf(" %7s", "-");
            }
            printf(" %14.3f\n", baseline);
            previous = ms;
            if (first == 0)
                first = ms;
            fflush(stdout);
        }
        double overall = previous / first;
        printf("%-26s four times the matches: %.2f times the time\n", job.name, overall);
        goalMet = goalMet && overall <= growthGoal;
    }
    printf("goal: four times the matches at most %.0f times the time (growth roughly linear): %s\n", growthGoal,
           goalMet ? "met" : "NOT met");
    printf("correctness checks: %s\n", correct ? "passed" : "FAILED");
    return correct ? 0 : 1;
}
