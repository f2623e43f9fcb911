// The X12-to-XML converter: a 1 MB 271 converted, beside a plain copy of the same bytes (the
// floor any reader pays), in bytes per second. Its fuzz loop is in fuzz_inputs.cpp.
#include "clearinghouse/CXMLX12.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kIsa = "ISA*00*          *00*          *ZZ*MARVOSSEDI     *ZZ*SUBMITTER      "
                         "*261219*0830*U*00401*000000001*0*P*:~\n";

// One subscriber loop of a realistic answer, repeated until the text is about `bytes` long.
std::string answer271(size_t bytes)
{
    const std::string loop =
        "HL*3*2*22*0~\nTRN*2*100001*9MARVOSSEDI~\nNM1*IL*1*OKONKWO*ADA*N***MI*NW100200~\n"
        "REF*6P*GRP500*NORTHWIND PPO DENTAL~\nN3*3 ELM STREET~\nN4*SPRINGFIELD*IL*62704~\n"
        "DMG*D8*19780412*F~\nDTP*307*RD8*20260101-20261231~\n"
        "EB*1*FAM*35*C1*NORTHWIND PPO DENTAL~\nREF*18*DP-GRP500~\nDTP*348*D8*20260101~\n"
        "EB*C*IND*35***23*50*****Y~\nEB*C*FAM*35***23*150*****Y~\nEB*F*IND*35***23*1500~\n"
        "MSG*ANNUAL MAXIMUM PER MEMBER~\nEB*A*IND*25*****.2~\nEB*F*IND*41***23***VS*2~\n"
        "HSD*VS*2***23~\nEB*L**35~\nLS*2120~\nNM1*P3*1*ALVAREZ*MARIA*L***XX*1245319599~\n"
        "N3*12 ORCHARD LANE~\nN4*SPRINGFIELD*IL*62701~\nPER*IC**TE*2175550100~\nLE*2120~\n";
    std::string text = kIsa + "GS*HB*A*B*20261219*0830*1*X*004010X092A1~\nST*271*0001~\n";
    while (text.size() < bytes)
        text += loop;
    return text + "SE*1*0001~\nGE*1*1~\nIEA*1*000000001~\n";
}

void BM_Convert271(benchmark::State& state)
{
    const std::string text = answer271(1 << 20);
    for (auto _ : state) {
        pugi::xml_document doc;
        CXMLX12::convert(text, doc);
        benchmark::DoNotOptimize(doc.document_element());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Convert271)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State& state)
{
    const std::string text = answer271(1 << 20);
    std::vector<char> copy(text.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

} // namespace
