/*
 * Converts a report layout to and from its XML text, and turns layout objects into drawn page
 * items. Writing goes through Writer, which leaves out attributes equal to the defaults that
 * Reader falls back to, so a layout read and written again keeps its text. Reading goes through
 * Reader. Its helpers record only the first problem and keep returning values, so the loops run on
 * until they check error. fromXml clears the layout first and again on any failure, so a caller
 * gets either a full layout or an empty one. load and save wrap these with file access.
 */
#include "ReportLayout.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <array>

namespace Report {

namespace {

// Maps each band type to its XML type attribute. Both bandTypeName and fromXml search this table,
// so a type missing here can be neither written nor read back.
constexpr std::array<std::pair<BandType, const char*>, 10> bandNames{{
    {BandType::ReportTitle, "reportTitle"},
    {BandType::PageHeader, "pageHeader"},
    {BandType::ColumnHeader, "columnHeader"},
    {BandType::GroupHeader, "groupHeader"},
    {BandType::MasterData, "masterData"},
    {BandType::DetailData, "detailData"},
    {BandType::GroupFooter, "groupFooter"},
    {BandType::MasterFooter, "masterFooter"},
    {BandType::ReportSummary, "reportSummary"},
    {BandType::PageFooter, "pageFooter"},
}};

// Element tags are indexed by ObjectType's value. writeObject indexes with size_t(o.type), and
// readBand turns a found position back into an ObjectType, so the order must match the enum: Text,
// Line, Rect, Picture.
constexpr std::array<const char*, 4> objectTags{"text", "line", "rect", "picture"};

// Millimetres to three decimals: what is read back writes the same text again.
QString mm(double v)
{
    // For example, 12.5 gives "12.500" and then "12.5". 10 gives "10.000", then "10.", then "10".
    // A value of -0.0001 rounds to "-0.000", is cut to "-0" and is written as "0".
    QString s = QString::number(v, 'f', 3);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString colorText(const QColor& c)
{
    // Opaque colours are written as #rrggbb. Only translucent ones carry the alpha as #aarrggbb,
    // and QColor::fromString reads both forms back.
    return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

QString frameText(const Frame& f)
{
    // A full frame is the single word "all". Otherwise the set sides are listed in a fixed order,
    // or an empty string is returned when none is set; Writer::frame never writes that case.
    if (f.left && f.top && f.right && f.bottom)
        return QStringLiteral("all");
    QStringList sides;
    if (f.left)
        sides << QStringLiteral("left");
    if (f.top)
        sides << QStringLiteral("top");
    if (f.right)
        sides << QStringLiteral("right");
    if (f.bottom)
        sides << QStringLiteral("bottom");
    return sides.join(QLatin1Char(' '));
}

class Writer
{
public:
    // The writer appends to the caller's byte array, indented two spaces per level.
    explicit Writer(QByteArray* out) : x(out)
    {
        x.setAutoFormatting(true);
        x.setAutoFormattingIndent(2);
    }

    void attr(const char* name, const QString& v) { x.writeAttribute(QLatin1String(name), v); }
    // Empty strings are left out. Reader::str gives an empty string for a missing attribute, so
    // both cases read back the same.
    void text(const char* name, const QString& v)
    {
        if (!v.isEmpty())
            attr(name, v);
    }
    void number(const char* name, double v) { attr(name, mm(v)); }
    // A value is written only when it differs from def, so the reader must be given the same def;
    // keepAspect uses true on both sides.
    void flag(const char* name, bool v, bool def = false)
    {
        if (v != def)
            attr(name, v ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // A colour that is invalid or equal to def is left out. With the default def, an invalid
    // QColor, every valid colour is written.
    void color(const char* name, const QColor& c, const QColor& def = QColor())
    {
        if (c.isValid() && c != def)
            attr(name, colorText(c));
    }
    // A size of 0 or below stands for the page's default and is not written, which matches
    // Reader::font reading a missing size as 0.
    void font(const FontSpec& f)
    {
        text("fontFamily", f.family);
        if (f.size > 0)
            number("fontSize", f.size);
        flag("bold", f.bold);
        flag("italic", f.italic);
        flag("underline", f.underline);
    }
    // Width and colour are written only when some side is drawn. A frame with no side reads back
    // with Frame's defaults.
    void frame(const Frame& f)
    {
        if (!f.any())
            return;
        attr("frame", frameText(f));
        if (f.width != Frame().width)
            number("frameWidth", f.width);
        color("frameColor", f.color, Qt::black);
    }
    void box(const QRectF& r)
    {
        number("left", r.left());
        number("top", r.top());
        number("width", r.width());
        number("height", r.height());
    }

    QXmlStreamWriter x;
};

// Lines store their two endpoints and no box; every other type stores its rect. Type-specific
// attributes follow. A text's content goes out as character data, which readObject takes back with
// readElementText.
void writeObject(Writer& w, const LayoutObject& o)
{
    w.x.writeStartElement(QLatin1String(objectTags[size_t(o.type)]));
    w.text("name", o.name);
    if (o.type == ObjectType::Line) {
        w.number("x1", o.line.x1());
        w.number("y1", o.line.y1());
        w.number("x2", o.line.x2());
        w.number("y2", o.line.y2());
        if (o.lineWidth != LayoutObject().lineWidth)
            w.number("lineWidth", o.lineWidth);
        w.color("color", o.color, Qt::black);
    } else {
        w.box(o.rect);
    }
    if (o.stretch != Stretch::None)
        w.attr("stretch", o.stretch == Stretch::Auto ? QStringLiteral("auto") : QStringLiteral("band"));
    switch (o.type) {
    case ObjectType::Text: {
        w.font(o.font);
        w.color("color", o.color, Qt::black);
        w.color("fill", o.fill);
        // The alignment is split into its horizontal and vertical parts. Left and top are the
        // reader's defaults and are not written. For example, AlignRight|AlignVCenter writes
        // align="right" and valign="center".
        const Qt::Alignment h = o.alignment & Qt::AlignHorizontal_Mask;
        const Qt::Alignment v = o.alignment & Qt::AlignVertical_Mask;
        if (h == Qt::AlignRight)
            w.attr("align", QStringLiteral("right"));
        else if (h == Qt::AlignHCenter)
            w.attr("align", QStringLiteral("center"));
        else if (h == Qt::AlignJustify)
            w.attr("align", QStringLiteral("justify"));
        if (v == Qt::AlignVCenter)
            w.attr("valign", QStringLiteral("center"));
        else if (v == Qt::AlignBottom)
            w.attr("valign", QStringLiteral("bottom"));
        w.flag("wordWrap", o.wordWrap);
        w.text("format", o.format);
        w.frame(o.frame);
        if (!o.text.isEmpty())
            w.x.writeCharacters(o.text);
        break;
    }
    case ObjectType::Rect:
        w.color("fill", o.fill);
        w.frame(o.frame);
        break;
    case ObjectType::Picture:
        w.text("file", o.file);
        w.text("field", o.dataField);
        // Written only when false, because the reader defaults keepAspect to true.
        w.flag("keepAspect", o.keepAspect, true);
        break;
    case ObjectType::Line:
        break;
    }
    w.x.writeEndElement();
}

class Reader
{
public:
    // The helpers read the attributes of the element the stream stands on, so they must run before
    // that element's content is read or skipped.
    explicit Reader(const QByteArray& xml) : x(xml) {}

    QString str(const char* name) const { return x.attributes().value(QLatin1String(name)).toString(); }
    bool has(const char* name) const { return x.attributes().hasAttribute(QLatin1String(name)); }
    double number(const char* name, double def = 0)
    {
        if (!has(name))
            return def;
        bool ok = false;
        const double v = str(name).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("\"%1\" ist keine Zahl (%2)").arg(str(name), QLatin1String(name)));
        return v;
    }
    // Anything other than exactly true or false is recorded as a failure and reads as false.
    bool flag(const char* name, bool def = false)
    {
        if (!has(name))
            return def;
        const QString v = str(name);
        if (v != QLatin1String("true") && v != QLatin1String("false"))
            fail(QStringLiteral("\"%1\" ist weder true noch false (%2)").arg(v, QLatin1String(name)));
        return v == QLatin1String("true");
    }
    // A missing attribute gives def. A colour that does not parse records a failure and returns
    // the invalid colour.
    QColor color(const char* name, const QColor& def = QColor())
    {
        if (!has(name))
            return def;
        const QColor c = QColor::fromString(str(name));
        if (!c.isValid())
            fail(QStringLiteral("\"%1\" ist keine Farbe (%2)").arg(str(name), QLatin1String(name)));
        return c;
    }
    // Missing attributes give an empty family, size 0 and no styles, which FontSpec::toFont later
    // fills from the page font.
    FontSpec font()
    {
        FontSpec f;
        f.family = str("fontFamily");
        f.size = number("fontSize");
        f.bold = flag("bold");
        f.italic = flag("italic");
        f.underline = flag("underline");
        return f;
    }
    Frame frame()
    {
        Frame f;
        // The sides are space-separated words, and "all" sets every side. A missing or empty
        // attribute leaves all sides off.
        const QStringList sides = str("frame").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& s : sides) {
            if (s == QLatin1String("all"))
                f.left = f.top = f.right = f.bottom = true;
            else if (s == QLatin1String("left"))
                f.left = true;
            else if (s == QLatin1String("top"))
                f.top = true;
            else if (s == QLatin1String("right"))
                f.right = true;
            else if (s == QLatin1String("bottom"))
                f.bottom = true;
            else
                fail(QStringLiteral("unbekannte Rahmenseite \"%1\"").arg(s));
        }
        // A missing width keeps Frame's own default of 0.2 mm.
        f.width = number("frameWidth", f.width);
        f.color = color("frameColor", Qt::black);
        return f;
    }
    QRectF box() { return QRectF(number("left"), number("top"), number("width"), number("height")); }
    // Only the first failure is kept, together with the stream's current line, so the message
    // points at the first problem rather than at what follows from it.
    void fail(const QString& why)
    {
        if (error.isEmpty())
            error = QStringLiteral("Zeile %1: %2").arg(x.lineNumber()).arg(why);
    }

    QXmlStreamReader x;
    QString error;
};

LayoutObject readObject(Reader& r, ObjectType type)
{
    LayoutObject o;
    o.type = type;
    o.name = r.str("name");
    if (type == ObjectType::Line) {
        o.line = QLineF(r.number("x1"), r.number("y1"), r.number("x2"), r.number("y2"));
        o.lineWidth = r.number("lineWidth", o.lineWidth);
        o.color = r.color("color", Qt::black);
    } else {
        o.rect = r.box();
    }
    // A missing stretch leaves Stretch::None.
    const QString stretch = r.str("stretch");
    if (stretch == QLatin1String("auto"))
        o.stretch = Stretch::Auto;
    else if (stretch == QLatin1String("band"))
        o.stretch = Stretch::BandHeight;
    else if (!stretch.isEmpty())
        r.fail(QStringLiteral("unbekannte Dehnung \"%1\"").arg(stretch));
    switch (type) {
    case ObjectType::Text: {
        o.font = r.font();
        o.color = r.color("color", Qt::black);
        o.fill = r.color("fill");
        const QString h = r.str("align"), v = r.str("valign");
        // The horizontal word replaces the left start value, and the vertical one is or-ed in with
        // top as its default. An unknown word records a failure and adds nothing for its
        // direction.
        Qt::Alignment a = Qt::AlignLeft;
        if (h == QLatin1String("right"))
            a = Qt::AlignRight;
        else if (h == QLatin1String("center"))
            a = Qt::AlignHCenter;
        else if (h == QLatin1String("justify"))
            a = Qt::AlignJustify;
        else if (!h.isEmpty() && h != QLatin1String("left"))
            r.fail(QStringLiteral("unbekannte Ausrichtung \"%1\"").arg(h));
        if (v == QLatin1String("center"))
            a |= Qt::AlignVCenter;
        else if (v == QLatin1String("bottom"))
            a |= Qt::AlignBottom;
        else if (v.isEmpty() || v == QLatin1String("top"))
            a |= Qt::AlignTop;
        else
            r.fail(QStringLiteral("unbekannte Ausrichtung \"%1\"").arg(v));
        o.alignment = a;
        o.wordWrap = r.flag("wordWrap");
        o.format = r.str("format");
        o.frame = r.frame();
        // readElementText leaves the stream on the end element, which is why this case returns
        // here instead of reaching skipCurrentElement. A child element inside the text is a stream
        // error, and fromXml reports it after its loop.
        o.text = r.x.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        // Leaves only \n as the line break in the stored text.
        o.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        return o;
    }
    case ObjectType::Rect:
        o.fill = r.color("fill");
        o.frame = r.frame();
        break;
    case ObjectType::Picture:
        o.file = r.str("file");
        o.dataField = r.str("field");
        o.keepAspect = r.flag("keepAspect", true);
        break;
    case ObjectType::Line:
        break;
    }
    // Non-text objects have no content, so any children are skipped unread to move the stream to
    // the element's end.
    r.x.skipCurrentElement();
    return o;
}

// Reads the band's attributes, then its objects until the band's end element or the first recorded
// failure. An unknown tag ends the band at once with a failure.
void readBand(Reader& r, Band& b)
{
    b.name = r.str("name");
    b.height = r.number("height");
    b.dataSet = r.str("dataSet");
    b.condition = r.str("condition");
    b.masterFields = r.str("masterFields");
    b.detailFields = r.str("detailFields");
    b.startNewPage = r.flag("startNewPage");
    b.repeatOnNewPage = r.flag("repeatOnNewPage");
    while (r.error.isEmpty() && r.x.readNextStartElement()) {
        const QString tag = r.x.name().toString();
        const auto it =
            std::find_if(objectTags.begin(), objectTags.end(), [&](const char* t) { return tag == QLatin1String(t); });
        if (it == objectTags.end()) {
            r.fail(QStringLiteral("unbekanntes Objekt <%1>").arg(tag));
            return;
        }
        // The tag's position in objectTags is the ObjectType value; for example, "rect" at index 2
        // gives ObjectType::Rect.
        b.objects << readObject(r, ObjectType(it - objectTags.begin()));
    }
}

} // namespace

// The family falls back to the page default's. The size falls back to the page default's, then to
// 10 points when that is 0 as well. Styles are not inherited: a false bold here stays false even
// when the page font is bold.
QFont FontSpec::toFont(const FontSpec& pageDefault) const
{
    QFont f(family.isEmpty() ? pageDefault.family : family);
    f.setPointSizeF(size > 0 ? size : (pageDefault.size > 0 ? pageDefault.size : 10));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

// Returns an empty string for a type that has no entry in bandNames.
QString bandTypeName(BandType type)
{
    for (const auto& [t, name] : bandNames)
        if (t == type)
            return QLatin1String(name);
    return {};
}

// Resets to a default-constructed layout: no title, no bands, and an A4 portrait page with Arial
// 10.
void ReportLayout::clear()
{
    *this = ReportLayout();
}

const Band* ReportLayout::band(BandType type) const
{
    for (const Band& b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

// Width and height are written only when they differ from A4 in the chosen orientation. For
// example, a 297×210 landscape page writes neither, and fromXml restores the same size from the
// orientation.
QByteArray ReportLayout::toXml() const
{
    QByteArray out;
    Writer w(&out);
    w.x.writeStartDocument();
    w.x.writeStartElement(QStringLiteral("report"));
    w.attr("version", QStringLiteral("1"));
    w.text("title", title);

    w.x.writeStartElement(QStringLiteral("page"));
    w.attr("orientation", page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    const QSizeF a4 = page.landscape ? QSizeF(297, 210) : QSizeF(210, 297);
    if (page.size != a4) {
        w.number("width", page.size.width());
        w.number("height", page.size.height());
    }
    w.number("marginLeft", page.marginLeft);
    w.number("marginTop", page.marginTop);
    w.number("marginRight", page.marginRight);
    w.number("marginBottom", page.marginBottom);
    w.font(page.font);
    w.color("background", page.background);
    w.text("picture", page.backgroundPicture);
    w.x.writeEndElement();

    for (const Band& b : bands) {
        w.x.writeStartElement(QStringLiteral("band"));
        w.attr("type", bandTypeName(b.type));
        w.text("name", b.name);
        w.number("height", b.height);
        w.text("dataSet", b.dataSet);
        w.text("condition", b.condition);
        w.text("masterFields", b.masterFields);
        w.text("detailFields", b.detailFields);
        w.flag("startNewPage", b.startNewPage);
        w.flag("repeatOnNewPage", b.repeatOnNewPage);
        for (const LayoutObject& o : b.objects)
            writeObject(w, o);
        w.x.writeEndElement();
    }
    w.x.writeEndElement();
    w.x.writeEndDocument();
    return out;
}

// The root must be <report>, and a missing root returns at once. A version other than "1" is
// recorded as a failure, but reading goes on, and the layout is cleared at the end.
QString ReportLayout::fromXml(const QByteArray& xml)
{
    clear();
    Reader r(xml);
    if (!r.x.readNextStartElement() || r.x.name() != QLatin1String("report")) {
        return r.x.hasError() ? r.x.errorString() : QStringLiteral("kein Berichtslayout (<report> fehlt)");
    }
    if (r.str("version") != QLatin1String("1"))
        r.fail(QStringLiteral("unbekannte Version \"%1\"").arg(r.str("version")));
    title = r.str("title");
    // Each top-level child must be a page or a band. A later page element overwrites an earlier
    // one, and bands keep the file's order.
    while (r.error.isEmpty() && r.x.readNextStartElement()) {
        if (r.x.name() == QLatin1String("page")) {
            const QString o = r.str("orientation");
            page.landscape = o == QLatin1String("landscape");
            // A missing orientation reads as portrait. Any word other than landscape or portrait
            // is a failure.
            if (!o.isEmpty() && !page.landscape && o != QLatin1String("portrait"))
                r.fail(QStringLiteral("unbekannte Ausrichtung \"%1\"").arg(o));
            const QSizeF a4 = page.landscape ? QSizeF(297, 210) : QSizeF(210, 297);
            // Missing dimensions take A4 in the chosen orientation.
            page.size = QSizeF(r.number("width", a4.width()), r.number("height", a4.height()));
            page.marginLeft = r.number("marginLeft", 10);
            page.marginTop = r.number("marginTop", 10);
            page.marginRight = r.number("marginRight", 10);
            page.marginBottom = r.number("marginBottom", 10);
            // An empty family or a size of 0 is filled with Arial 10, so the objects'
            // FontSpec::toFont finds a page font to fall back on.
            page.font = r.font();
            if (page.font.family.isEmpty())
                page.font.family = QStringLiteral("Arial");
            if (page.font.size <= 0)
                page.font.size = 10;
            page.background = r.color("background");
            page.backgroundPicture = r.str("picture");
            // Children of the page element are skipped unread.
            r.x.skipCurrentElement();
        } else if (r.x.name() == QLatin1String("band")) {
            const QString type = r.str("type");
            const auto it = std::find_if(bandNames.begin(), bandNames.end(),
                                         [&](const auto& p) { return type == QLatin1String(p.second); });
            if (it == bandNames.end()) {
                r.fail(QStringLiteral("unbekannte Bandart \"%1\"").arg(type));
                // An unknown band type ends the loop at once, since its content cannot be parsed
                // as a band.
                break;
            }
            Band b;
            b.type = it->first;
            readBand(r, b);
            bands << b;
        } else {
            r.fail(QStringLiteral("unbekanntes Element <%1>").arg(r.x.name().toString()));
        }
    }
    // A stream error, such as malformed XML, counts only when no failure was recorded before it.
    QString error = r.error;
    if (error.isEmpty() && r.x.hasError())
        error = QStringLiteral("Zeile %1: %2").arg(r.x.lineNumber()).arg(r.x.errorString());
    if (!error.isEmpty())
        clear();
    return error;
}

// If the file cannot be opened, the layout is cleared and the file's own error is returned without
// the path. A parse error is prefixed with the path.
QString ReportLayout::load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        clear();
        return f.errorString();
    }
    const QString error = fromXml(f.readAll());
    return error.isEmpty() ? error : path + QStringLiteral(": ") + error;
}

// QSaveFile writes to a temporary file and replaces path only on commit, so a failed save leaves
// the earlier file as it was.
QString ReportLayout::save(const QString& path) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return f.errorString();
    f.write(toXml());
    if (!f.commit())
        return f.errorString();
    return {};
}

// Positions are the object's band-relative ones, shifted by origin. Every type other than Line and
// Rect reaches the default branch and gives a TextItem that shows text.
Item drawnItem(const LayoutObject& o, const FontSpec& pageFont, const QString& text, const QPointF& origin)
{
    switch (o.type) {
    case ObjectType::Line: {
        LineItem l;
        l.from = o.line.p1() + origin;
        l.to = o.line.p2() + origin;
        l.width = o.lineWidth;
        l.color = o.color;
        return l;
    }
    case ObjectType::Rect: {
        RectItem r;
        r.box = o.rect.translated(origin);
        r.fill = o.fill;
        r.frame = o.frame;
        return r;
    }
    default: {
        TextItem t;
        t.box = o.rect.translated(origin);
        t.text = text;
        t.font = o.font.toFont(pageFont);
        t.color = o.color;
        t.fill = o.fill;
        t.alignment = o.alignment;
        t.wordWrap = o.wordWrap;
        t.frame = o.frame;
        return t;
    }
    }
}

} // namespace Report
