#pragma once

#include "ReportPage.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>

// A report layout: the page, its bands and their objects, in millimetres. Read from and written
// to the program's own XML files "<name>.fr3" (docs/report-layout-format.md).
namespace Report {

// A font as a layout states it; an empty family or a size of 0 takes the page's default.
struct FontSpec
{
    QString family;
    double size = 0; // points
    bool bold = false, italic = false, underline = false;

    bool operator==(const FontSpec&) const = default;
    // This font with the gaps filled from the page's default.
    QFont toFont(const FontSpec& pageDefault) const;
};

enum class ObjectType
{
    Text,
    Line,
    Rect,
    Picture
};

enum class Stretch
{
    None,
    Auto,      // a text grows to the height its lines need
    BandHeight // grows to the height of the band as printed
};

struct LayoutObject
{
    ObjectType type = ObjectType::Text;
    QString name;
    QRectF rect; // from the band's top-left corner (left margin, band top); unused by lines
    QLineF line; // lines only, the same origin

    // text
    QString text; // literal text with [expression] parts
    FontSpec font;
    QColor color = Qt::black;
    QColor fill; // invalid: none
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    QString format; // "#,##0.00", "dd.mm.yyyy"
    Frame frame;    // text and rectangles
    Stretch stretch = Stretch::None;

    // line
    double lineWidth = 0.2; // mm

    // picture
    QString file;      // a file of the program folder
    QString dataField; // "dataset.field" of a BLOB field; wins over the file when it holds a picture
    bool keepAspect = true;
};

enum class BandType
{
    ReportTitle,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    MasterData,
    DetailData,
    GroupFooter,
    MasterFooter,
    ReportSummary,
    PageFooter
};

struct Band
{
    BandType type = BandType::MasterData;
    QString name;
    double height = 0; // mm, before stretching
    QString dataSet;   // master and detail data: the data set's component name
    QString condition; // group header: the group changes when this value changes
    // detail data: rows whose detailFields equal the master row's masterFields (";"-separated)
    QString masterFields;
    QString detailFields;
    bool startNewPage = false;    // group header: each group on a page of its own
    bool repeatOnNewPage = false; // group header: printed again at the top of a following page
    QList<LayoutObject> objects;
};

struct PageSetup
{
    bool landscape = false;
    QSizeF size{210, 297}; // mm, after orientation
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    FontSpec font{QStringLiteral("Arial"), 10};
    QColor background;         // invalid: none
    QString backgroundPicture; // a file of the program folder

    double printableWidth() const { return size.width() - marginLeft - marginRight; }
};

class ReportLayout
{
public:
    QString title;
    PageSetup page;
    QList<Band> bands; // in the order of the file; see the format description for sections

    // Empty on success, otherwise why the file could not be read or written. A failed load
    // leaves an empty layout.
    QString load(const QString& path);
    QString save(const QString& path) const;
    QByteArray toXml() const;
    QString fromXml(const QByteArray& xml);

    void clear();
    const Band* band(BandType type) const; // the first band of a kind, or nullptr
};

QString bandTypeName(BandType type);

// How a text, line or rectangle object is drawn at its place in the band, shifted by `origin`;
// a text object shows `text`. Pictures need their data and are made by their users.
Item drawnItem(const LayoutObject& object, const FontSpec& pageFont, const QString& text = {},
               const QPointF& origin = {});

} // namespace Report
