// How a bar forms when it arrives as a stream of trades: the states a
// real-time host shows of one bar, update by update, before it closes.
// Made only from the bar's own prices, the same for the same bar every
// time, and ending at the bar as it closed.
#ifndef WMA_TOOLS_WMA_RUN_COMMAND_FORMING_BAR_H_
#define WMA_TOOLS_WMA_RUN_COMMAND_FORMING_BAR_H_

#include "host/qv_base_data.h"

// The bar after update tick of ticks (1 <= tick <= ticks). The close runs
// along this path:
//   ticks 1:   the close;
//   ticks 2:   the open, the close;
//   ticks 3:   the open, the first extreme, the close;
//   ticks 4+:  the open, the first extreme, the second extreme, then even
//              steps from the second extreme towards the close, the close
//              last.
// The first extreme is the high when the bar closes below its open (it went
// up before it fell), else the low. High and Low are the extremes the path
// has reached so far, Volume grows in equal steps to the bar's own, and the
// last update is the bar itself. Date, Time, Open and OpenInterest are the
// bar's throughout.
CBar FormingBar(const CBar& bar, unsigned tick, unsigned ticks);

#endif  // WMA_TOOLS_WMA_RUN_COMMAND_FORMING_BAR_H_
