// Key codes as the programs see them. Printable characters are their own code (32..126);
// codes 1..31 are pseudo-keys that only the mouse kit stuffs, never the keyboard.
#pragma once

namespace key {

inline constexpr int Esc = 256;
inline constexpr int Enter = 257;
inline constexpr int Backspace = 258;
inline constexpr int Tab = 259;
inline constexpr int KeypadStar = 260;
inline constexpr int Home = 261;
inline constexpr int Up = 262;
inline constexpr int PgUp = 263;
inline constexpr int KeypadMinus = 264;
inline constexpr int Left = 265;
inline constexpr int Right = 266;
inline constexpr int KeypadPlus = 267;
inline constexpr int End = 268;
inline constexpr int Down = 269;
inline constexpr int PgDn = 270;
inline constexpr int Ins = 271;
inline constexpr int Del = 272;
inline constexpr int ShiftEsc = 273;
inline constexpr int ShiftEnter = 274;
inline constexpr int ShiftBackspace = 275;
inline constexpr int ShiftTab = 276;
inline constexpr int ShiftKeypadMinus = 277;
inline constexpr int ShiftKeypadPlus = 278;
inline constexpr int CtrlEsc = 279;
inline constexpr int CtrlEnter = 280;
inline constexpr int CtrlBackspace = 281;
inline constexpr int CtrlPrtSc = 282;
inline constexpr int CtrlHome = 283;
inline constexpr int CtrlPgUp = 284;
inline constexpr int CtrlLeft = 285;
inline constexpr int CtrlRight = 286;
inline constexpr int CtrlEnd = 287;
inline constexpr int CtrlPgDn = 288;
inline constexpr int ShiftSpace = 289;
inline constexpr int CtrlSpace = 290;

// letter: 'A'..'Z' or 'a'..'z'.
constexpr int LetterNumber(char letter) {
  return (letter >= 'a' && letter <= 'z') ? letter - 'a' + 1 : letter - 'A' + 1;
}
constexpr int Ctrl(char letter) { return 576 + LetterNumber(letter); }
constexpr int Alt(char letter) { return 1088 + LetterNumber(letter); }
// n: 1..12.
constexpr int F(int n) { return 2048 + n; }
constexpr int CtrlF(int n) { return 2560 + n; }
constexpr int AltF(int n) { return 3072 + n; }
constexpr int ShiftF(int n) { return 3584 + n; }

constexpr bool IsPrintable(int code) { return code >= 32 && code <= 254; }
constexpr bool IsPseudo(int code) { return code >= 1 && code <= 31; }

// Pseudo-keys stuffed by the mouse kit when a word or spot on the screen is clicked.
inline constexpr int PseudoMouseJump = 3;  // the mouse moved the cursor to another field
inline constexpr int PseudoExit = 4;       // "EXIT", "CANCEL", "NO", "F3"
inline constexpr int PseudoLookup = 5;     // "LOOKUP", "F4"
inline constexpr int PseudoQuit = 6;       // "QUIT"
inline constexpr int PseudoAdd = 9;        // "ADD"
inline constexpr int PseudoChange = 10;    // "CHANGE"
inline constexpr int PseudoDelete = 11;    // "DELETE"
inline constexpr int PseudoHotWord = 12;   // a word not in the hot-word table; its text in HOTWORD
inline constexpr int PseudoRestart = 14;   // ends input so that the caller restarts its loop
// Put in by the input layer, not the kit: the terminal pasted a text (input::TakePaste).
inline constexpr int PseudoPaste = 15;

}  // namespace key
