#include "dialogs/DlgWrErr.h"

#include "res/resource.h"

CDlgWrErr::CDlgWrErr(fw::View* /*pParent*/) : fw::Dialog(IDD_WRERR) {}

CDlgWrErr::~CDlgWrErr() = default;
