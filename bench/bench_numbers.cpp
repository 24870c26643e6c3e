// The number parse, the short form and the long form beside the C library
// doing the nearest equivalent on the same inputs: strtold, and snprintf with
// %.5Lg and %.15Lg (the same numbers of significant digits in the general
// format); and one key release's live conversion (read the field, round to
// single, convert, write the partner's short form) beside the same done with
// the C library. Both sides produce a fresh result per input; neither reuses
// one. Built twice: bench_numbers with the extended type the build chose,
// bench_numbers_mpfr with the MPFR emulation.

#include "BenchSupport.h"
#include "FieldRules.h"
#include "FloatText.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// The settings of an English-speaking user: '.' as the decimal separator.
const TFormatSettings Settings;

// What the fields hold while someone converts: typed entries, short forms
// the converter wrote, and a few with an exponent.
const std::vector<std::string> &FieldTexts()
{
    static const std::vector<std::string> texts = {
        "0",     "37",     "98.6",     "-17.778",  "212",       "37.77778", "-40",  "100.13",
        "36.6",  "-273.15", "0.5",     "451",      "1.2346E05", "1234.6",   "-459.67", "5.5556E-06",
        "72",    "22.222", "-3.8889",  "350",      "176.67",    "1E10",     "-0.5", "65.5",
    };
    return texts;
}

const std::vector<UnicodeString> &FieldTexts16()
{
    static const std::vector<UnicodeString> texts = [] {
        std::vector<UnicodeString> result;
        for (const std::string &text : FieldTexts())
            result.emplace_back(text.begin(), text.end());
        return result;
    }();
    return texts;
}

// The values the forms are given: each text read and rounded to single, and
// its conversion into the other scale as the live conversion computes it.
const std::vector<long double> &FieldValues()
{
    static const std::vector<long double> values = [] {
        std::vector<long double> result;
        for (const std::string &text : FieldTexts()) {
            const float value = static_cast<float>(std::strtold(text.c_str(), nullptr));
            long double t = value;
            t = t * 9 / 5 + 32;
            result.push_back(value);
            result.push_back(static_cast<float>(t));
        }
        return result;
    }();
    return values;
}

const std::vector<TExtended> &FieldExtendedValues()
{
    static const std::vector<TExtended> values = [] {
        std::vector<TExtended> result;
        for (const long double value : FieldValues())
            result.push_back(ExtendedFromLongDouble(value));
        return result;
    }();
    return values;
}

void BM_Parse_StrToFloat(benchmark::State &state)
{
    const auto &texts = FieldTexts16();
    for (auto _ : state)
        for (const UnicodeString &text : texts)
            benchmark::DoNotOptimize(StrToFloat(text, Settings));
}

void BM_Parse_strtold(benchmark::State &state)
{
    const auto &texts = FieldTexts();
    for (auto _ : state)
        for (const std::string &text : texts) {
            char *end = nullptr;
            benchmark::DoNotOptimize(std::strtold(text.c_str(), &end));
            benchmark::DoNotOptimize(end);
        }
}

void BM_Short_FloatToStrF(benchmark::State &state)
{
    const auto &extended = FieldExtendedValues();
    for (auto _ : state)
        for (const TExtended value : extended)
            benchmark::DoNotOptimize(FloatToStrF(value, ffGeneral, 5, 2, Settings));
}

void BM_Short_snprintf(benchmark::State &state)
{
    const auto &values = FieldValues();
    char buffer[64];
    for (auto _ : state)
        for (long double value : values) {
            benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.5Lg", value));
            benchmark::ClobberMemory();
        }
}

void BM_Long_FloatToStr(benchmark::State &state)
{
    const auto &extended = FieldExtendedValues();
    for (auto _ : state)
        for (const TExtended value : extended)
            benchmark::DoNotOptimize(FloatToStr(value, Settings));
}

void BM_Long_snprintf(benchmark::State &state)
{
    const auto &values = FieldValues();
    char buffer[64];
    for (auto _ : state)
        for (long double value : values) {
            benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.15Lg", value));
            benchmark::ClobberMemory();
        }
}

class TMemoryField final : public TFieldText
{
public:
    UnicodeString GetText() const override { return FText; }
    void SetText(const UnicodeString &Text) override { FText = Text; }
    UnicodeString FText;
};

void BM_Live_KeyUp(benchmark::State &state)
{
    const auto &texts = FieldTexts16();
    TMemoryField celsius;
    TMemoryField fahrenheit;
    TConverterRules rules(celsius, fahrenheit, Settings);
    for (auto _ : state) {
        // Consecutive texts differ, so every release converts; the last
        // character of each is the one its key typed.
        for (const UnicodeString &text : texts) {
            celsius.FText = text;
            const std::size_t typed[] = {text.empty() ? 0 : text.size() - 1};
            rules.KeyUp(TScale::Celsius, typed);
            benchmark::DoNotOptimize(fahrenheit.FText);
        }
    }
}

void BM_Live_CLibrary(benchmark::State &state)
{
    const auto &texts = FieldTexts();
    char buffer[64];
    for (auto _ : state)
        for (const std::string &text : texts) {
            const float value = static_cast<float>(std::strtold(text.c_str(), nullptr));
            long double t = value;
            t = t * 9;
            t = t / 5;
            t = t + 32;
            std::snprintf(buffer, sizeof buffer, "%.5Lg", static_cast<long double>(static_cast<float>(t)));
            const std::u16string partner(buffer, buffer + std::char_traits<char>::length(buffer));
            benchmark::DoNotOptimize(partner);
        }
}

BENCHMARK(BM_Parse_StrToFloat);
BENCHMARK(BM_Parse_strtold);
BENCHMARK(BM_Short_FloatToStrF);
BENCHMARK(BM_Short_snprintf);
BENCHMARK(BM_Long_FloatToStr);
BENCHMARK(BM_Long_snprintf);
BENCHMARK(BM_Live_KeyUp);
BENCHMARK(BM_Live_CLibrary);

} // namespace

int main(int argc, char **argv)
{
    const double texts = double(FieldTexts().size());
    const double values = double(FieldValues().size());
    const std::string target = "ratio <= 2.0";
    const std::string in = std::string(", ") + ExtendedImplementation();
    return RunWithRatios(argc, argv, {
        {"number parse (StrToFloat" + in + "), per text", "BM_Parse_StrToFloat", "BM_Parse_strtold",
         "strtold", texts, 2.0, 0, target},
        {"short form (FloatToStrF 5,2" + in + "), per value", "BM_Short_FloatToStrF",
         "BM_Short_snprintf", "snprintf %.5Lg", values, 2.0, 0, target},
        {"long form (FloatToStr" + in + "), per value", "BM_Long_FloatToStr", "BM_Long_snprintf",
         "snprintf %.15Lg", values, 2.0, 0, target},
        {"live conversion of one key release (" + std::string(ExtendedImplementation())
             + "), per text", "BM_Live_KeyUp", "BM_Live_CLibrary", "C library", texts,
         std::numeric_limits<double>::infinity(), 20000, "< 20 us"},
    });
}
