// The icon whose pictures are read only when one is asked for: its sizes are
// known before any file is, and each size shows its own picture.

#include "IconFiles.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

class TestIconFiles : public QObject
{
    Q_OBJECT

private slots:
    void readWhenFirstAskedFor_data();
    void readWhenFirstAskedFor();
    void noFilesNoIcon();
};

void TestIconFiles::readWhenFirstAskedFor_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("the small picture") << 16 << QColor(Qt::blue);
    QTest::newRow("the large picture") << 32 << QColor(Qt::red);
}

void TestIconFiles::readWhenFirstAskedFor()
{
    QFETCH(int, asked);
    QFETCH(QColor, colour);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString small = dir.filePath(QStringLiteral("16.png"));
    const QString large = dir.filePath(QStringLiteral("32.png"));
    const QIcon icon = IconFromFiles({{small, QSize(16, 16)}, {large, QSize(32, 32)}});

    // The files do not exist yet: whatever the icon knows so far, it knows
    // without them.
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));

    for (const auto &[file, size, fill] : {std::tuple{small, 16, QColor(Qt::blue)},
                                           std::tuple{large, 32, QColor(Qt::red)}}) {
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(fill);
        QVERIFY(image.save(file));
    }
    const QImage shown = icon.pixmap(QSize(asked, asked)).toImage();
    QCOMPARE(shown.size(), QSize(asked, asked));
    QCOMPARE(shown.pixelColor(asked / 2, asked / 2), colour);
}

void TestIconFiles::noFilesNoIcon()
{
    QVERIFY(IconFromFiles({}).isNull());
}

QTEST_MAIN(TestIconFiles)
#include "tst_iconfiles.moc"
