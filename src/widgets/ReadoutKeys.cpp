#include "widgets/ReadoutKeys.h"

#include <Qt>

#include <algorithm>

std::optional<std::size_t> readoutKeyTarget(int key, std::optional<std::size_t> current, std::size_t last) {
    switch (key) {
    case Qt::Key_Left: return current && *current > 0 ? std::min(*current - 1, last) : 0;
    case Qt::Key_Right: return current ? std::min(*current + 1, last) : 0;
    case Qt::Key_Home: return 0;
    case Qt::Key_End: return last;
    default: return std::nullopt;
    }
}
