// The host's function object, as the plug-in uses it.
//
// The host library SysFuncs implements these classes. Execute makes one
// CSystemFuncs on the host's data object for the length of one call; formula
// code takes it as a CSysFuncBase pointer and reaches the data object through
// GetData. The function object does not own the data object. Everything runs
// on the thread that called Execute.
//
// The plug-in calls the virtual functions through the host library's
// virtual table, whose layout follows their declaration order here: the
// destructor, then GetData (the second virtual operation), then
// CSystemFuncs' BarCheckout. That order must match the host's; add no
// virtual function and move none.
#ifndef WMA_HOST_SYS_FUNCS_H_
#define WMA_HOST_SYS_FUNCS_H_

#include <string>

#include "host/qv_base_data.h"
#include "host/sys_funcs_export.h"

class SYSFUNCS_API CSysFuncBase {
 public:
  // REQUIRES: data outlives the function object.
  explicit CSysFuncBase(CQvBaseData* data) noexcept;
  virtual ~CSysFuncBase();
  CSysFuncBase(const CSysFuncBase&) = delete;
  CSysFuncBase& operator=(const CSysFuncBase&) = delete;

  // The data object the function object was made on.
  virtual CQvBaseData* GetData() const;

 protected:
  CQvBaseData* const Data_;
};

class SYSFUNCS_API CSystemFuncs : public CSysFuncBase {
 public:
  explicit CSystemFuncs(CQvBaseData* data);
  ~CSystemFuncs() override;

  // Tells the host that the bar CurBar is done.
  virtual void BarCheckout();

  // The close of bar CurBar of data source DataIndex; InvalidValue when
  // that bar or source does not exist.
  double Close();

  // Plots value under name at bar CurBar; a later plot on the same bar
  // overwrites. second, a and b are kept for the host's own use. Returns the
  // value plotted.
  double PlotNumeric(const std::string& name, double value, double second, long a, long b);
};

#endif  // WMA_HOST_SYS_FUNCS_H_
