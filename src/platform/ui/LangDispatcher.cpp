/*
 * Keeps one language number for the whole process and picks among the texts the caller passes in.
 */
#include "platform/ui/LangDispatcher.h"

namespace ui {
namespace {
// Portuguese until set otherwise.
int g_language = 1;
}

int ActiveLanguage() {
    return g_language;
}

void SetActiveLanguage(int language) {
    g_language = language;
}

QString Translated(const QString& portuguese, const QString& spanish, const QString& english) {
    switch (g_language) {
    case 2:
        return spanish;
    case 3:
        return english;
    default:
        return portuguese;
    }
}

} // namespace ui
