#pragma once
// Small attributes for the engine tests; registered with PF() by
// initTestProviders().
//  "TestCopy"    one input, one output: the input's samples (parallel).
//  "TestMulti"   one input, three outputs: x, 2x, and the absolute Z of the
//                sample (index x reference step).
//  "TestStepout" multi-trace, "stepout" (default 1,1): output 0 the sum of
//                the centre samples of every offset, a missing neighbour
//                replaced by the centre; output 1 the number of neighbours
//                really present.
//  "TestMargin"  "margin" sample gate (default -2,3): the sum of the input
//                over [i+start, i+stop], undefined samples counted as 0.
//  "TestAdd"     two inputs: their sum.
//  "TestRecord"  copy that records every computeData range, its thread and
//                every getInputData and prepareForComputeData call;
//                "parallel" bool parameter (default true).

#include "attribprovider.h"
#include <mutex>
#include <vector>

namespace AttrTest
{
void initTestProviders();

struct CallRecord
{
    int z0_, nrsamples_, threadidx_;
    BinID pos_;
};

struct Recorder
{
    std::mutex			lock_;
    std::vector<CallRecord>	compcalls_;
    std::vector<BinID>		inputcalls_;
    std::vector<int>		prepgeomids_;
    void clear() { std::lock_guard<std::mutex> l(lock_); compcalls_.clear();
		   inputcalls_.clear(); prepgeomids_.clear(); }
    static Recorder& inst();
};
}
