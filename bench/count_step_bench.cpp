// The cost of one count step: the program's own (the sampler's reading, the
// comparison, the increment) against the bare unit written inline. Their ratio is the
// figure: the program's count phase should add nothing to the unit.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bare_unit.h"
#include "measure/second_sampler.h"

namespace {

void programCountStep(benchmark::State& state) {
    krelo::SecondSampler sampler;
    krelo::SecondField reference = sampler.read();
    std::uint32_t count = 0;
    for (auto _ : state) {
        const krelo::SecondField latest = sampler.read();
        ++count;
        benchmark::DoNotOptimize(reference == latest);
        reference = latest;
    }
    benchmark::DoNotOptimize(count);
}
BENCHMARK(programCountStep);

// Outside the function, as the sampler keeps its text in itself: all eight characters
// are formed at every reading, and nothing more is forced.
char bareText[8];

void bareUnit(benchmark::State& state) {
    char(&text)[8] = bareText;
    bare::Field reference = bare::readField(text);
    std::uint32_t count = 0;
    for (auto _ : state) {
        const bare::Field latest = bare::readField(text);
        ++count;
        benchmark::DoNotOptimize(bare::same(reference, latest));
        reference = latest;
    }
    benchmark::DoNotOptimize(count);
}
BENCHMARK(bareUnit);

// One whole measured second, to see the count it gives here.
void programMeasure(benchmark::State& state) {
    krelo::SecondSampler sampler;
    std::int32_t count = 0;
    for (auto _ : state) count = sampler.measure();
    state.counters["count"] = count;
}
BENCHMARK(programMeasure)->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
