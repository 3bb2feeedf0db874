#pragma once

#include <QString>
#include <QStringView>

// `text` with every `before` replaced by `after`, in one pass. QString's own
// replace moves the rest of the text once for every thousand matches, which
// makes a text of a million line ends take seconds.
QString ReplaceAll(QStringView text, QStringView before, QStringView after);
