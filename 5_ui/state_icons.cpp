/*
 * Draws each entry state as a small icon and names it in words. StateIcon draws all four icons at
 * its first call and hands out copies from then on; pixmaps need a running QGuiApplication, so
 * that call must come after the application is made. StateCaption looks its words up at each call
 * and so follows the translation installed at that moment.
 */
#include "5_ui/state_icons.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>

namespace {

QIcon Draw(EntryState state) {
  constexpr int kSize = 16;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  switch (state) {
    case EntryState::kTranslated: {  // a green tick
      painter.setPen(QPen(QColor(0x1e, 0x84, 0x49), 2.6, Qt::SolidLine, Qt::RoundCap));
      QPainterPath tick;
      tick.moveTo(3, 8.5);
      tick.lineTo(6.5, 12);
      tick.lineTo(13, 4);
      painter.drawPath(tick);
      break;
    }
    case EntryState::kFuzzy: {  // an orange wave
      painter.setPen(QPen(QColor(0xc7, 0x6a, 0x00), 2.4, Qt::SolidLine, Qt::RoundCap));
      QPainterPath wave;
      wave.moveTo(2, 9);
      wave.cubicTo(4.5, 4, 6.5, 4, 8, 8);
      wave.cubicTo(9.5, 12, 11.5, 12, 14, 7);
      painter.drawPath(wave);
      break;
    }
    case EntryState::kUntranslated:  // an empty red ring
      painter.setPen(QPen(QColor(0xc0, 0x22, 0x22), 2.2));
      painter.drawEllipse(QRectF(3, 3, 10, 10));
      break;
    case EntryState::kKept: {  // a grey lock
      painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.8));
      // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock: 180 *
      // 16 draws the upper half of the ellipse, the lock's shackle.
      painter.drawArc(QRectF(5, 2, 6, 7), 0, 180 * 16);
      painter.fillRect(QRectF(3.5, 7, 9, 7), QColor(0x60, 0x60, 0x60));
      break;
    }
  }
  return QIcon(pixmap);
}

}  // namespace

QIcon StateIcon(EntryState state) {
  // The state's numeric value is the index below, so this order must match the enum's values, with
  // kKept at 0; a new state needs its icon here too.
  static const std::array<QIcon, 4> icons = {Draw(EntryState::kKept), Draw(EntryState::kFuzzy),
                                             Draw(EntryState::kUntranslated),
                                             Draw(EntryState::kTranslated)};
  return icons[static_cast<std::size_t>(state)];
}

QString StateCaption(EntryState state) {
  switch (state) {
    case EntryState::kKept:
      return QCoreApplication::translate("StateIcons", "kept as it stands");
    case EntryState::kFuzzy:
      return QCoreApplication::translate("StateIcons", "fuzzy");
    case EntryState::kUntranslated:
      return QCoreApplication::translate("StateIcons", "untranslated");
    case EntryState::kTranslated:
      break;
  }
  return QCoreApplication::translate("StateIcons", "translated");
}
