#pragma once

class TForm1;

// The main window.
inline TForm1* Form1 = nullptr;
