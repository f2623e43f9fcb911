#pragma once

// The three benchmarks of a fixed-width file import beside a bare SQLite insert of the
// same rows: the import alone, the insert alone, and both in each iteration, failing when
// the import takes more than three times as long (fastest run against fastest run). Each run gets a
// fresh installation (its database and the file), made outside the timing.
#include <QByteArray>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace importbench {

// `Installation` is built from the file's bytes; `import(inst, state)` and `insert(inst)`
// return the nanoseconds their work took.
template <class Installation, class Import>
void importAlone(benchmark::State& state, const QByteArray& file, int records, Import import)
{
    for (auto _ : state) {
        state.PauseTiming();
        Installation inst(file);
        state.ResumeTiming();
        state.SetIterationTime(double(import(inst, state)) / 1e9);
    }
    state.counters["records_per_second"] =
        benchmark::Counter(double(records) * state.iterations(), benchmark::Counter::kIsRate);
}

template <class Installation, class Insert>
void insertAlone(benchmark::State& state, const QByteArray& file, int records, Insert insert)
{
    for (auto _ : state) {
        state.PauseTiming();
        Installation inst(file);
        state.ResumeTiming();
        state.SetIterationTime(double(insert(inst)) / 1e9);
    }
    state.counters["records_per_second"] =
        benchmark::Counter(double(records) * state.iterations(), benchmark::Counter::kIsRate);
}

template <class Installation, class Import, class Insert>
void withinThreeTimes(benchmark::State& state, const QByteArray& file, Import import, Insert insert)
{
    // The fastest run of each: on a shared machine a run that others slow down says
    // nothing about the code, and both sides get the same chances.
    double importNs = 0;
    double insertNs = 0;
    for (auto _ : state) {
        Installation forImport(file);
        Installation forInsert(file);
        const double i = double(import(forImport, state));
        const double b = double(insert(forInsert));
        importNs = importNs == 0 ? i : std::min(importNs, i);
        insertNs = insertNs == 0 ? b : std::min(insertNs, b);
        state.SetIterationTime(0.001);
    }
    const double ratio = importNs / insertNs;
    state.counters["import_to_insert"] = ratio;
    if (ratio > 3.0) {
        static std::string why;
        why = "the import takes more than three times the bare insert: " + std::to_string(ratio);
        state.SkipWithError(why.c_str());
    }
}

} // namespace importbench
