// Resource and command numbers. The numbers are fixed: they name the menu,
// the dialogs, the strings and the commands everywhere in the program.
#pragma once

// Menu, accelerators, icon, document string.
constexpr int IDR_MAINFRAME = 128;
constexpr int IDI_DOCUMENT = 129;

// Dialogs.
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_RANGE = 130;
constexpr int IDD_DISP = 131;
constexpr int IDD_FS = 132;
constexpr int IDD_WRERR = 133;
constexpr int IDD_DESIGN = 134;
constexpr int IDD_MEASURE = 140;
constexpr int IDD_QUANTIZE = 160;

// Controls.
constexpr int IDC_EDIT_FREQ_YMAX = 1000;    // range dialog: m_freqYMax
constexpr int IDC_EDIT_COEFF_YMAX = 1001;   // range dialog: m_coeffYMax
constexpr int IDC_EDIT_FREQ_YOFFSET = 1002; // range dialog: m_freqYOffset
constexpr int IDC_EDIT_COEFF_XOFFSET = 1003;// range dialog: m_coeffXOffset
constexpr int IDC_EDIT_FS = 1002;           // sampling-frequency dialog
constexpr int IDC_RADIO_FREQ = 1001;        // display dialog: first of the group
constexpr int IDC_RADIO_COEFF = 1002;
constexpr int IDC_RADIO_WAVE = 1003;
constexpr int IDC_RADIO_LOWPASS = 1010;     // design dialog: first of the band group
constexpr int IDC_RADIO_HIGHPASS = 1011;
constexpr int IDC_RADIO_BANDPASS = 1012;
constexpr int IDC_RADIO_BANDSTOP = 1013;
constexpr int IDC_RADIO_RECTANGULAR = 1020; // design dialog: first of the method group
constexpr int IDC_RADIO_HANN = 1021;
constexpr int IDC_RADIO_HAMMING = 1022;
constexpr int IDC_RADIO_BLACKMAN = 1023;
constexpr int IDC_RADIO_KAISER = 1024;
constexpr int IDC_RADIO_KAISER_EST = 1025;
constexpr int IDC_RADIO_EQUIRIPPLE = 1026;
constexpr int IDC_RADIO_LEASTSQ = 1027;
constexpr int IDC_EDIT_TAPS = 1030;
constexpr int IDC_EDIT_EDGES = 1031;
constexpr int IDC_EDIT_BETA = 1032;
constexpr int IDC_EDIT_TRANSITION = 1033;
constexpr int IDC_EDIT_RIPPLE = 1034;
constexpr int IDC_EDIT_ATTEN = 1035;
constexpr int IDC_STATIC_DESIGN_FS = 1036;       // design panel: the fs it designs at
constexpr int IDC_STATIC_DESIGN_REPORT = 1037;   // design panel: what the design achieved
constexpr int IDC_STATIC_DESIGN_PROBLEM = 1038;  // design panel: why a value is refused
constexpr int IDC_STATIC_WRERR_REASON = 1040; // write-error dialog: the system's reason
constexpr int IDC_RADIO_MEASURE_LOWPASS = 1050;  // measure dialog: first of the band group
constexpr int IDC_RADIO_MEASURE_HIGHPASS = 1051;
constexpr int IDC_RADIO_MEASURE_BANDPASS = 1052;
constexpr int IDC_RADIO_MEASURE_BANDSTOP = 1053;
constexpr int IDC_EDIT_MEASURE_EDGES = 1054;
constexpr int IDC_EDIT_QUANT_BITS = 1160;      // quantise dialog: word length B
constexpr int IDC_EDIT_QUANT_FRAC = 1161;      // fraction bits F
constexpr int IDC_RADIO_QUANT_NEAREST = 1162;  // first of the rounding group
constexpr int IDC_RADIO_QUANT_EVEN = 1163;
constexpr int IDC_RADIO_QUANT_FLOOR = 1164;
constexpr int IDC_RADIO_QUANT_ZERO = 1165;
constexpr int IDC_RADIO_QUANT_SATURATE = 1166;  // first of the overflow group
constexpr int IDC_RADIO_QUANT_WRAP = 1167;

// The program's commands.
constexpr int ID_FIR_LOAD = 32771;
constexpr int ID_FIR_FS = 32772;
constexpr int ID_WAVE_READ = 32773;
constexpr int ID_WAVE_WRITE = 32774;
constexpr int ID_DRAW_SWITCH = 32775;
constexpr int ID_DRAW_RANGE = 32776;
constexpr int ID_FIR_DESIGN = 32777;
constexpr int ID_FIR_SAVE = 32778;
constexpr int ID_DRAW_CHANNEL = 32790;      // wave screen: channel 1 or 2
constexpr int ID_INDICATOR_FILES = 32791;   // status pane: the files loaded
// Playback: the input, the filter output, stop; the toggle has keys only.
constexpr int ID_WAVE_PLAY_INPUT = 32800;
constexpr int ID_WAVE_PLAY_OUTPUT = 32801;
constexpr int ID_WAVE_PLAY_STOP = 32802;
constexpr int ID_WAVE_PLAY_TOGGLE = 32803;
// Coefficients in and out in other tools' forms.
constexpr int ID_FIR_IMPORT = 32840;
constexpr int ID_FIR_EXPORT = 32841;
// The current screen saved as a picture.
constexpr int ID_FILE_SAVE_PICTURE = 32842;
// The analysis screens (display modes 3..7, in this order) and the
// measured figures.
constexpr int ID_DRAW_PHASE = 32810;
constexpr int ID_DRAW_DELAY = 32811;
constexpr int ID_DRAW_IMPULSE = 32812;
constexpr int ID_DRAW_STEP = 32813;
constexpr int ID_DRAW_ZEROS = 32814;
constexpr int ID_DRAW_MEASURE = 32815;
constexpr int ID_DRAW_LOG_FREQ = 32860;  // the frequency screens on a log axis
// The wave screen's vertical scale: what each format has always drawn at,
// or the file's own full scale.
constexpr int ID_DRAW_WAVE_SCALE_TODAY = 32880;
constexpr int ID_DRAW_WAVE_SCALE_FILE = 32881;
// The values of the current screen saved as CSV.
constexpr int ID_DRAW_SAVE_VALUES = 32882;
// The recent files of each kind, newest first.
constexpr int ID_FIR_RECENT_FIRST = 32884;   // 32884..32887
constexpr int ID_WAVE_RECENT_FIRST = 32888;  // 32888..32891
constexpr int ID_FIR_RECENT_SEPARATOR = 32892;
constexpr int ID_WAVE_RECENT_SEPARATOR = 32893;
// The spectrum screens (display modes 8 and 9): of the whole signal, of the
// wave screen's window.
constexpr int ID_DRAW_SPECTRUM = 32816;
constexpr int ID_DRAW_SPECTRUM_WINDOW = 32817;
// The reference filter.
constexpr int ID_FIR_REF_KEEP = 32820;
constexpr int ID_FIR_REF_DROP = 32821;
constexpr int ID_FIR_REF_SWAP = 32822;
// Fixed point: the taps quantised, the pass bit-true; the reference's
// output played.
constexpr int ID_FIR_QUANTIZE = 32870;
constexpr int ID_WAVE_FIXED = 32871;
constexpr int ID_WAVE_PLAY_REFERENCE = 32872;

// The framework's commands.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_DIRECT = 57608;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;
constexpr int AFX_IDS_PREVIEW_CLOSE = 61445;

// Strings.
constexpr int AFX_IDS_APP_TITLE = 57344;
constexpr int AFX_IDS_IDLEMESSAGE = 57345;
constexpr int ID_INDICATOR_EXT = 59136;
constexpr int ID_INDICATOR_CAPS = 59137;
constexpr int ID_INDICATOR_NUM = 59138;
constexpr int ID_INDICATOR_SCRL = 59139;
constexpr int ID_INDICATOR_OVR = 59140;
constexpr int ID_INDICATOR_REC = 59141;
constexpr int ID_INDICATOR_KANA = 59142;
constexpr int ID_SEPARATOR = 0;
