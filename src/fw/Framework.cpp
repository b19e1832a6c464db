/*
 * Passes modal dialogs and the three print commands, which differ only in their PrintInfo flags,
 * to the host.
 */
#include "fw/Dialog.h"
#include "fw/Host.h"
#include "fw/View.h"

namespace fw {

int Dialog::DoModal(Host& host) { return host.RunModal(*this); }

void View::RunPrint(PrintInfo info) {
  // False ends the command before any job runs.
  if (!OnPreparePrinting(info)) return;
  m_host.RunPrintJob(*this, info);
}

void View::OnFilePrint() { RunPrint(PrintInfo{}); }

void View::OnFilePrintDirect() {
  PrintInfo info;
  info.direct = true;
  RunPrint(info);
}

void View::OnFilePrintPreview() {
  PrintInfo info;
  info.preview = true;
  RunPrint(info);
}

}  // namespace fw
