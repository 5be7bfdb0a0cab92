#pragma once

#include <QString>

// The texts of --help, --version and the Help menu.
QString Usage_Text();
QString Version_Text();
QString Keys_Help_Text();
