/*
 * Binds the dialog to template IDD_ABOUTBOX and leaves data exchange to fw::Dialog.
 */
#include "app/AboutDlg.h"

#include "res/resource.h"

CAboutDlg::CAboutDlg() : fw::Dialog(IDD_ABOUTBOX) {}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::DoDataExchange(fw::DataExchange* pDX) { fw::Dialog::DoDataExchange(pDX); }
