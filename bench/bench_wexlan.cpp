// The progress window: 5,000 lines and details added by a client of the wexlan program
// (started offscreen beside this one), as a long receiving run adds them.
#include "ui/wexlan/CMsgBox.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_AddFiveThousandLines(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("WEXLAN_SERVER_NAME", dir.filePath("w").toLocal8Bit());
    qputenv("WEXLAN_CLOSE_DELAY_MS", "0");
    for (auto _ : state) {
        CMsgBox box;
        box.Clear();
        for (int i = 0; i < 5000; ++i) {
            box.AddMsg(QStringLiteral("Receiving Message: %1 / 5000").arg(i), 1);
            box.AddDetail(QStringLiteral("Message %1 set aside: Invalid Envelope Info").arg(i));
        }
        state.PauseTiming();
        box.EnableClose();
        box.CloseWindow();
        state.ResumeTiming();
    }
    state.counters["lines_per_second"] =
        benchmark::Counter(5000.0 * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_AddFiveThousandLines)->Unit(benchmark::kMillisecond)->Iterations(1);
