// The updates of a forming bar, counted so that a loop over them ends for
// every count an unsigned holds. Header only; no state.
#ifndef WMA_TOOLS_WMA_RUN_COMMAND_EACH_UPDATE_H_
#define WMA_TOOLS_WMA_RUN_COMMAND_EACH_UPDATE_H_

// Calls update(tick) for tick = first, first + 1, ..., last in order, and
// never when first > last. The count stops at last before it would step
// past it, so a last of the largest unsigned ends the loop as any other.
template <class Update>
void EachUpdate(unsigned first, unsigned last, Update&& update) {
  if (first > last) return;
  for (unsigned tick = first;; ++tick) {
    update(tick);
    if (tick == last) return;
  }
}

#endif  // WMA_TOOLS_WMA_RUN_COMMAND_EACH_UPDATE_H_
