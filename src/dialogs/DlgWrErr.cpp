#include "dialogs/DlgWrErr.h"

#include "app/resources/resource.h"

CDlgWrErr::CDlgWrErr(fw::View* /*pParent*/) : fw::Dialog(IDD_WRERR) {}

CDlgWrErr::~CDlgWrErr() = default;
