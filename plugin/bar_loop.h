// The bar loop every formula plug-in's Execute runs, written once:
//
//   extern "C" void Execute(CQvBaseData* data) { WMA_RUN_FORMULA(data, CalcWMA, 9.0); }
//
// WMA_RUN_FORMULA(data, body, defaultInput) runs the formula body body, a
// function of the formula calling convention (CSysFuncBase*, the name
// prefix, the one input as a double), on every bar from CurBar (from bar 0
// when CurBar is negative, since the series store writes at the current
// bar) to the last bar of data source 0, in rising order: it sets CurBar to
// the bar, runs body with the function object, the empty name prefix and
// the input, and tells the host the bar is done (BarCheckout). The input is
// defaultInput when Params is empty as the call begins, else the first
// input's value, read anew on every bar (defaultInput on a bar where the
// host has emptied Params since). The bar count is read once, as the call
// begins. On return CurBar holds the last bar run; when no bar ran it is as
// the host left it. A null data object is left alone.
//
// Nothing is caught: what a host call throws, or lack of memory while the
// series store grows or a name is built, ends the call at that bar and
// reaches the host, and that bar gets no BarCheckout. The function object
// lives for the call and is destroyed on every way out. Calls on one data
// object are made one at a time; the loop keeps nothing between calls.
//
// A macro, not a function: written inside Execute, the loop and the body it
// calls compile to the same code as a loop written there by hand. An inline
// function, even a template on the body, is optimised on its own before it
// is inlined, and GCC then allocates registers differently (one instruction
// a bar more or less on 32-bit x86, other bytes in the DLLs).
#ifndef WMA_PLUGIN_BAR_LOOP_H_
#define WMA_PLUGIN_BAR_LOOP_H_

#include <cstdint>
#include <string>

#include "host/qv_base_data.h"
#include "host/sys_funcs.h"
#include "runtime/bar_count.h"

#define WMA_RUN_FORMULA(data, body, defaultInput)                                                               \
  do {                                                                                                          \
    if ((data) == nullptr) return;                                                                              \
    CSystemFuncs funcs(data);                                                                                   \
    const std::int32_t barCount = BarCount(*(data));                                                            \
    const bool noInputs = (data)->Params.empty();                                                               \
    for (std::int32_t bar = (data)->CurBar < 0 ? 0 : (data)->CurBar; bar < barCount; ++bar) {                   \
      (data)->CurBar = bar;                                                                                     \
      const std::string prefix;                                                                                 \
      body(&funcs, prefix, noInputs || (data)->Params.empty() ? (defaultInput) : (data)->Params.front().Value); \
      funcs.BarCheckout();                                                                                      \
    }                                                                                                           \
  } while (false)

#endif  // WMA_PLUGIN_BAR_LOOP_H_
