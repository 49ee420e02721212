/*
 * Turns a report layout and the data sets in the engine's slots into a Document of laid-out pages.
 * Each prepare call builds one or more ReportRun passes. A pass first compiles the bands, parsing
 * their texts and conditions and grouping column headers, group headers, the master band, its
 * details and its footers into sections. It then walks each section's rows, printing bands through
 * render, print and place and opening a new page when a band does not fit. Aggregates gather rows
 * only while their band is active, and texts that show the page total cause a further pass that
 * knows the count.
 */
#include "ReportEngine.h"

#include "Expression.h"
#include "platform/Clock.h"
#include "platform/DataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>

#include <QHash>
#include <QImage>
#include <QSet>
#include <deque>
#include <list>

using namespace Report;

namespace {

// Texts are measured on a device of 10 dots per millimetre, fine enough that rounding to whole
// dots does not show on paper.
constexpr double DotsPerMm = 10;

// One layout object with its text template parsed at compile time, so rows only render it.
struct CompiledObject
{
    const LayoutObject* object = nullptr;
    TextTemplate text;
    QFont font; // of a text, made once per pass rather than once per row
};

// The running result of one aggregate call in a text, and which rows feed it.
struct AggregateState
{
    Accumulator value;
    DataSet* source = nullptr; // rows of this data set; nullptr: master rows of any section
};

// A band with its condition and object texts parsed; aggregates lists every aggregate call found
// in its texts, in object order.
struct CompiledBand
{
    const Band* band = nullptr;
    QList<CompiledObject> objects;
    TextTemplate condition;
    QList<const ExprNode*> aggregates;
};

// A master data band with what belongs to it, as the order of the bands gives it.
struct Section
{
    int columnHeader = -1;
    QList<int> groupHeaders; // outermost first
    int master = -1;
    QList<int> details;
    QList<int> groupFooters; // by group level; -1 where a group has none
    int masterFooter = -1;
};

// A band as rendered for the current row, not yet positioned on a page; height is at least the
// band's nominal height.
struct RenderedBand
{
    double height = 0;
    QList<Item> items; // from the band's top-left corner
};

// Builds the text for one value of a master/detail key. Numbers of every width go through double
// with 17 significant digits, so an int 3 and a double 3.0 both give "3" and match. A null value
// gets its own fixed marker.
QString keyText(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("\x01");
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return QString::number(v.toDouble(), 'g', 17);
    default:
        return v.toString();
    }
}

// Thrown out of a pass when the progress handler asks to stop.
struct Stopped
{
};

} // namespace

// One pass over the layout and the data.
class ReportRun : public ExpressionContext
{
public:
    // sink: takes each finished page instead of the document keeping it; may be empty.
    ReportRun(ReportEngine& engine, int totalPages, const ReportEngine::PageSink* sink = nullptr)
        : m_engine(engine), m_layout(engine.m_layout), m_total(totalPages), m_sink(sink)
    {
        // Taken once per pass, so Date and Time read the same on every page.
        m_now = Clock::now();
        // Only a paint device for font metrics: 10 dots per mm gives 10000 dots per metre, about
        // 254 dpi.
        m_measure = QImage(8, 8, QImage::Format_RGB32);
        m_measure.setDotsPerMeterX(int(DotsPerMm * 1000));
        m_measure.setDotsPerMeterY(int(DotsPerMm * 1000));
        compile();
    }

    Document run();
    // Known once compiled: whether a text shows the page total.
    bool usesTotalPages() const { return m_usesTotal; }
    // Pages are broken as always, but nothing is put on them.
    void setCountOnly() { m_countOnly = true; }
    QStringList problems() const { return m_problems; }

    QVariant fieldValue(const QString& dataSet, const QString& field, const Field** info) const override;
    QVariant variable(const QString& name) const override;
    QVariant aggregateValue(const ExprNode* call) const override;

private:
    void compile();
    int compileBand(const Band& band);

    void startPage();
    void finishPage();
    void newPage();
    double bottomLimit() const;
    RenderedBand render(const CompiledBand& band);
    // Prints the band, on a new page when it does not fit; reserve keeps room for what must
    // follow it on the same page.
    void print(int band, double reserve = 0, bool content = true);
    void place(RenderedBand&& rendered, double y);
    QList<Item> renderPicture(const LayoutObject& o, const QRectF& box);

    void runSection(const Section& section);
    void printDetails(const Section& section);
    void closeGroups(const Section& section, int fromLevel);
    void accumulate(DataSet* source, bool masterRow);
    void resetAggregates(int band);
    double nominalHeight(int band) const { return band < 0 ? 0 : m_bands[band].band->height; }

    ReportEngine& m_engine;
    const ReportLayout& m_layout;
    int m_total;
    const ReportEngine::PageSink* m_sink; // not owned; may be null
    QDateTime m_now;
    QImage m_measure;

    QList<CompiledBand> m_bands;
    QList<int> m_titles, m_pageHeaders, m_pageFooters, m_summaries;
    QList<Section> m_sections;
    bool m_usesTotal = false;
    QStringList m_problems;
    QHash<const ExprNode*, AggregateState> m_aggregates;
    QSet<int> m_activeBands; // bands whose aggregates gather rows

    Document m_document;
    struct FieldRef
    {
        QString dataSet, field;
        DataSet* set;
        const Field* info;
    };
    // A deque keeps references to its elements valid when entries are appended, so the pointer
    // fieldValue finds stays usable.
    mutable std::deque<FieldRef> m_fieldCache;
    // A list, so references returned by metricsOf stay valid when more fonts are added; looked up
    // linearly by font.
    std::list<std::pair<QFont, QFontMetricsF>> m_metrics;
    const QFontMetricsF& metricsOf(const QFont& font)
    {
        for (const auto& [f, m] : m_metrics) {
            if (f == font)
                return m;
        }
        m_metrics.emplace_back(font, QFontMetricsF(font, &m_measure));
        return m_metrics.back().second;
    }
    bool m_countOnly = false;
    int m_pageNumber = 0;
    double m_y = 0;
    bool m_contentOnPage = false;
    bool m_finishingPage = false;
    int m_columnHeader = -1;     // repeated at the top of each page while its section runs
    QList<int> m_repeatedGroups; // open group headers that repeat on a new page
    QHash<DataSet*, int> m_rows; // the row being printed per data set
    int m_line = 0;
    // Per detail band index: the detail data set's row positions for each key text, built on first
    // use within a pass.
    QHash<int, QHash<QString, QList<int>>> m_detailIndex;
    QHash<QString, std::pair<QImage, QByteArray>> m_pictures; // by path: the picture and its bytes
};

// Sorts every band into page-level lists or into sections, in layout order, then picks the rows
// each aggregate gathers from. Page footers and summaries are active from the start, so their
// aggregates gather rows all through the report.
void ReportRun::compile()
{
    for (const Band& b : m_layout.bands) {
        const int index = compileBand(b);
        switch (b.type) {
        case BandType::ReportTitle:
            m_titles << index;
            break;
        case BandType::PageHeader:
            m_pageHeaders << index;
            break;
        case BandType::PageFooter:
            m_pageFooters << index;
            m_activeBands << index;
            break;
        case BandType::ReportSummary:
            m_summaries << index;
            m_activeBands << index;
            break;
        case BandType::ColumnHeader:
        case BandType::GroupHeader:
            // A column or group header opens a new section when the last section already has its
            // master band, so headers belong to the master band that follows them.
            if (m_sections.isEmpty() || m_sections.last().master >= 0)
                m_sections << Section();
            if (b.type == BandType::ColumnHeader)
                m_sections.last().columnHeader = index;
            else
                m_sections.last().groupHeaders << index;
            break;
        case BandType::MasterData:
            if (m_sections.isEmpty() || m_sections.last().master >= 0)
                m_sections << Section();
            m_sections.last().master = index;
            break;
        case BandType::DetailData:
        case BandType::GroupFooter:
        case BandType::MasterFooter: {
            // A detail or footer band with no master band before it is reported and left out of
            // every section.
            if (m_sections.isEmpty() || m_sections.last().master < 0) {
                m_problems << QStringLiteral("Band \"%1\" folgt keinem Datenband").arg(b.name);
                break;
            }
            Section& s = m_sections.last();
            if (b.type == BandType::DetailData) {
                s.details << index;
            } else if (b.type == BandType::MasterFooter) {
                s.masterFooter = index;
            } else {
                // Footers come innermost first.
                if (s.groupFooters.isEmpty())
                    s.groupFooters = QList<int>(s.groupHeaders.size(), -1);
                // Group footers are matched to headers from the innermost outward. With two group
                // headers, the first footer finds no footer assigned, giving level 2-1-0 = 1 (the
                // inner group); the second finds one, giving level 0; a third would give -1.
                const int level =
                    int(s.groupHeaders.size()) - 1 -
                    int(std::count_if(s.groupFooters.begin(), s.groupFooters.end(), [](int f) { return f >= 0; }));
                if (level < 0)
                    m_problems << QStringLiteral("Gruppenfuß \"%1\" ohne Gruppenkopf").arg(b.name);
                else
                    s.groupFooters[level] = index;
            }
            break;
        }
        }
    }
    // Gives each section one -1 per group header, so groupFooters can be indexed by level even
    // without footers.
    for (Section& s : m_sections)
        if (s.groupFooters.isEmpty())
            s.groupFooters = QList<int>(s.groupHeaders.size(), -1);
    // Sections without a master data band print nothing.
    m_sections.removeIf([](const Section& s) { return s.master < 0; });

    // The rows each aggregate gathers: those of the data set it reads, else the master rows.
    for (const Section& s : m_sections) {
        QList<int> footers = s.groupFooters;
        footers << s.masterFooter;
        for (int f : footers) {
            if (f < 0)
                continue;
            for (const ExprNode* a : m_bands[f].aggregates)
                m_aggregates[a].source = m_engine.findDataSet(m_bands[s.master].band->dataSet);
        }
    }
    // Overrides the default with the first data set named in the aggregate's argument that a slot
    // holds. Aggregates with no argument, or naming no known set, keep what the section gave them,
    // or nullptr outside section footers.
    for (auto it = m_aggregates.begin(); it != m_aggregates.end(); ++it) {
        const QStringList sets =
            it.key()->children.empty() ? QStringList() : Expression::dataSets(it.key()->children[0].get());
        for (const QString& name : sets) {
            if (DataSet* ds = m_engine.findDataSet(name)) {
                it->source = ds;
                break;
            }
        }
    }
}

int ReportRun::compileBand(const Band& band)
{
    CompiledBand cb;
    cb.band = &band;
    // A condition may be written with or without its brackets.
    const bool bare = !band.condition.isEmpty() && !band.condition.contains(QLatin1Char('['));
    cb.condition = TextTemplate::parse(bare ? QLatin1Char('[') + band.condition + QLatin1Char(']') : band.condition);
    for (const QString& e : cb.condition.errors())
        m_problems << QStringLiteral("%1: %2").arg(band.name, e);
    for (const LayoutObject& o : band.objects) {
        CompiledObject co;
        co.object = &o;
        if (o.type == ObjectType::Text) {
            co.font = o.font.toFont(m_layout.page.font);
            co.text = TextTemplate::parse(o.text);
            for (const QString& e : co.text.errors())
                m_problems << QStringLiteral("%1.%2: %3").arg(band.name, o.name, e);
            for (const Expression& e : co.text.expressions()) {
                // Once any text uses TotalPages, prepare runs again with the page count.
                m_usesTotal = m_usesTotal || e.usesName(QStringLiteral("TotalPages"));
                cb.aggregates << e.aggregates();
            }
        }
        cb.objects << co;
    }
    for (const ExprNode* a : cb.aggregates)
        m_aggregates.insert(a, AggregateState{Accumulator(a->aggregate), nullptr});
    m_bands << cb;
    // The index into m_bands, by which bands are referred to everywhere else.
    return int(m_bands.size()) - 1;
}

// Reads a field on the row being printed for its data set, or the data set's current position when
// none is. A missing or inactive data set, an unknown field or a row out of range gives a null
// value; info is set only when the field was found.
QVariant ReportRun::fieldValue(const QString& dataSet, const QString& field, const Field** info) const
{
    if (info)
        *info = nullptr;
    // The same few fields are asked for on every row: looked up by name once per pass.
    const FieldRef* found = nullptr;
    for (const FieldRef& ref : m_fieldCache) {
        if (ref.field == field && ref.dataSet == dataSet) {
            found = &ref;
            break;
        }
    }
    if (!found) {
        DataSet* d = m_engine.findDataSet(dataSet);
        // Misses are cached too, with null set or field, so an unknown name is looked up only once
        // per pass.
        m_fieldCache.push_back({dataSet, field, d, d ? d->findField(field) : nullptr});
        found = &m_fieldCache.back();
    }
    DataSet* ds = found->set;
    const Field* f = found->info;
    if (!ds || !ds->isActive() || !f)
        return {};
    if (info)
        *info = f;
    const int pos = m_rows.value(ds, ds->currentPos());
    if (pos < 0 || pos >= ds->recordCount())
        return {};
    return ds->valueAt(pos, f);
}

// The engine's variable handler is asked first and can override any built-in name; the built-ins
// match case-insensitively.
QVariant ReportRun::variable(const QString& name) const
{
    if (m_engine.m_variables) {
        QVariant value;
        if (m_engine.m_variables(name, &value))
            return value;
    }
    const auto is = [&](const char* builtIn) { return name.compare(QLatin1String(builtIn), Qt::CaseInsensitive) == 0; };
    if (is("Page"))
        return m_pageNumber;
    // 0 during the first pass, which runs before the page count is known.
    if (is("TotalPages"))
        return m_total;
    if (is("Date"))
        return m_now.date();
    if (is("Time"))
        return m_now.time();
    if (is("Line"))
        return m_line;
    return {};
}

QVariant ReportRun::aggregateValue(const ExprNode* call) const
{
    const auto it = m_aggregates.constFind(call);
    return it == m_aggregates.constEnd() ? QVariant() : it->value.result();
}

// Lowest y a band may reach, using the page footers' nominal heights. Page height 297, bottom
// margin 10 and footers of 15 give 282 - 15 = 267.
double ReportRun::bottomLimit() const
{
    double footer = 0;
    for (int f : m_pageFooters)
        footer += nominalHeight(f);
    return m_layout.page.size.height() - m_layout.page.marginBottom - footer;
}

// Hands the previous page to the sink, asks the progress handler about the next page number, then
// fills the new page with background, titles (first page only) and the headers that repeat.
void ReportRun::startPage()
{
    // Only the page being filled is kept where the pages go on as they are done.
    if (m_sink && !m_document.pages.isEmpty())
        (*m_sink)(m_document.pages.takeLast());
    // Stopped unwinds out of run to prepare, which reports the stop.
    if (m_engine.m_progress && !m_engine.m_progress(m_pageNumber + 1))
        throw Stopped();
    Page page;
    page.size = m_layout.page.size;
    page.background = m_layout.page.background;
    if (!m_layout.page.backgroundPicture.isEmpty()) {
        LayoutObject picture;
        picture.type = ObjectType::Picture;
        picture.file = m_layout.page.backgroundPicture;
        // The page background is stretched to the whole page.
        picture.keepAspect = false;
        for (Item& item : renderPicture(picture, QRectF(QPointF(0, 0), page.size))) {
            std::get<ImageItem>(item).background = true;
            page.items << item;
        }
    }
    m_document.pages << page;
    ++m_pageNumber;
    m_y = m_layout.page.marginTop;
    m_contentOnPage = false;
    // Page footer aggregates start afresh on every page, so they total that page's rows.
    for (int f : m_pageFooters)
        resetAggregates(f);
    if (m_pageNumber == 1)
        for (int t : m_titles)
            print(t);
    // Headers are printed as non-content, so a page holding only headers still counts as empty and
    // print places the next band on it instead of breaking again.
    for (int h : m_pageHeaders)
        print(h, 0, false);
    if (m_columnHeader >= 0)
        print(m_columnHeader, 0, false);
    for (int g : m_repeatedGroups)
        print(g, 0, false);
}

// Page footers are rendered now, with the page's values, and stacked upward from the bottom margin
// by their rendered heights, which may exceed the nominal heights bottomLimit reserved.
void ReportRun::finishPage()
{
    m_finishingPage = true;
    QList<RenderedBand> footers;
    double height = 0;
    for (int f : m_pageFooters) {
        footers << render(m_bands[f]);
        height += footers.last().height;
    }
    double y = m_layout.page.size.height() - m_layout.page.marginBottom - height;
    for (RenderedBand& r : footers) {
        const double footerHeight = r.height;
        place(std::move(r), y);
        y += footerHeight;
    }
    m_finishingPage = false;
}

void ReportRun::newPage()
{
    finishPage();
    startPage();
}

// Renders first, since auto-growing texts decide the height. With m_y 250, height 12, reserve 8
// and limit 267, 270 exceeds the limit, so the band moves to a new page. The 1e-9 absorbs rounding
// in summed heights.
void ReportRun::print(int band, double reserve, bool content)
{
    RenderedBand r = render(m_bands[band]);
    // A band never moves off a page that holds only headers: it would not fit the next either.
    if (m_contentOnPage && m_y + r.height + reserve > bottomLimit() + 1e-9) {
        newPage();
        // On the fresh page m_contentOnPage is false, so this call places the band even if it is
        // still too tall, and the recursion ends.
        print(band, reserve, content);
        return;
    }
    const double height = r.height;
    place(std::move(r), m_y);
    m_y += height;
    m_contentOnPage = m_contentOnPage || content;
}

// Moves items from band coordinates to the page by the left margin and the band's y; count-only
// passes keep nothing.
void ReportRun::place(RenderedBand&& rendered, double y)
{
    if (m_countOnly)
        return;
    Page& page = m_document.pages.last();
    const QPointF offset(m_layout.page.marginLeft, y);
    for (Item& item : rendered.items) {
        std::visit(
            [&](auto& i) {
                using T = std::decay_t<decltype(i)>;
                if constexpr (std::is_same_v<T, LineItem>) {
                    i.from += offset;
                    i.to += offset;
                } else {
                    i.box.translate(offset);
                }
            },
            item);
        page.items << std::move(item);
    }
}

// Renders each object for the current row. Height starts at the band's nominal height and grows to
// the lowest item bottom, then objects that stretch to the band are extended to that final height.
RenderedBand ReportRun::render(const CompiledBand& band)
{
    RenderedBand out;
    out.height = band.band->height;
    QList<qsizetype> toBand; // items that grow to the band's height
    for (const CompiledObject& co : band.objects) {
        const LayoutObject& o = *co.object;
        // Counting pages needs only the heights: what does not grow is not drawn.
        if (m_countOnly && !(o.type == ObjectType::Text && o.stretch == Stretch::Auto)) {
            out.height = std::max(out.height, o.rect.bottom());
            continue;
        }
        switch (o.type) {
        case ObjectType::Text: {
            TextItem t;
            t.box = o.rect;
            t.text = co.text.render(*this, o.format);
            t.font = co.font;
            t.color = o.color;
            t.fill = o.fill;
            t.alignment = o.alignment;
            t.wordWrap = o.wordWrap;
            t.frame = o.frame;
            if (o.stretch == Stretch::Auto && !t.text.isEmpty()) {
                const QFontMetricsF& metrics = metricsOf(t.font);
                // Width in measuring dots: a 40 mm box is 400 dots. A single line no wider than
                // that needs one line height; otherwise the text is laid out in a 1e7-dot-high box
                // and its bounding height used, so 120 dots become 12 mm.
                const double width = o.rect.width() * DotsPerMm;
                double need = 0;
                // One line that fits is one line high; only longer texts are laid out.
                if (!t.text.contains(QLatin1Char('\n')) && !t.text.contains(QLatin1Char('\r')) &&
                    metrics.horizontalAdvance(t.text) <= width) {
                    need = metrics.height();
                } else {
                    const int flags = int(o.alignment) | (o.wordWrap ? int(Qt::TextWordWrap) : 0);
                    need = metrics.boundingRect(QRectF(0, 0, width, 1e7), flags, t.text).height();
                }
                t.box.setHeight(std::max(o.rect.height(), need / DotsPerMm));
            }
            out.height = std::max(out.height, t.box.bottom());
            if (o.stretch == Stretch::BandHeight)
                toBand << out.items.size();
            out.items << std::move(t);
            break;
        }
        case ObjectType::Line:
        case ObjectType::Rect:
            if (o.stretch == Stretch::BandHeight)
                toBand << out.items.size();
            out.items << drawnItem(o, m_layout.page.font);
            break;
        case ObjectType::Picture:
            out.items << renderPicture(o, o.rect);
            break;
        }
    }
    for (qsizetype k : toBand) {
        std::visit(
            [&](auto& i) {
                using T = std::decay_t<decltype(i)>;
                if constexpr (std::is_same_v<T, LineItem>) {
                    // The lower end of the line goes down to the band's bottom.
                    (i.from.y() > i.to.y() ? i.from : i.to).setY(out.height);
                } else {
                    i.box.setBottom(std::max(i.box.bottom(), out.height));
                }
            },
            out.items[k]);
    }
    return out;
}

// A picture comes from a byte-array field named as Set.Field, the field possibly in double quotes,
// else from a file relative to the program folder. Without a dot after the first character no
// field is read; an empty or unreadable result yields no item.
QList<Item> ReportRun::renderPicture(const LayoutObject& o, const QRectF& box)
{
    QByteArray bytes;
    QImage image;
    if (!o.dataField.isEmpty()) {
        const qsizetype dot = o.dataField.indexOf(QLatin1Char('.'));
        QString field = o.dataField.mid(dot + 1);
        if (field.size() > 1 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
            field = field.mid(1, field.size() - 2);
        const QVariant v = dot > 0 ? fieldValue(o.dataField.left(dot), field, nullptr) : QVariant();
        if (v.metaType().id() == QMetaType::QByteArray)
            bytes = v.toByteArray();
        if (!bytes.isEmpty())
            image = QImage::fromData(bytes);
    }
    if (image.isNull() && !o.file.isEmpty()) {
        const QString path = QDir(m_engine.m_programFolder).absoluteFilePath(o.file);
        auto it = m_pictures.find(path);
        if (it == m_pictures.end()) {
            QFile f(path);
            const QByteArray data = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            // Cached per path for the pass, failed reads included, so each file is read at most
            // once.
            it = m_pictures.insert(path, {QImage::fromData(data), data});
        }
        image = it->first;
        bytes = it->second;
    }
    if (image.isNull())
        return {};
    ImageItem item;
    item.box = box;
    item.image = image;
    // Bytes starting with the JPEG start-of-image marker are kept in jpegData alongside the
    // decoded image.
    if (bytes.startsWith("\xFF\xD8"))
        item.jpegData = bytes;
    item.keepAspect = o.keepAspect;
    return {item};
}

void ReportRun::resetAggregates(int band)
{
    for (const ExprNode* a : m_bands[band].aggregates)
        m_aggregates[a].value.reset();
}

// Adds the current row to every aggregate of an active band. An aggregate tied to a data set takes
// only that set's rows; one without takes only master rows, from any section.
void ReportRun::accumulate(DataSet* source, bool masterRow)
{
    for (int b : std::as_const(m_activeBands)) {
        for (const ExprNode* a : m_bands[b].aggregates) {
            AggregateState& state = m_aggregates[a];
            if (state.source ? state.source != source : !masterRow)
                continue;
            state.value.add(a->children.empty() ? QVariant() : Expression::evaluate(a->children[0].get(), *this));
        }
    }
}

// Prints group footers from the innermost level out to fromLevel and stops repeating those headers
// on new pages.
void ReportRun::closeGroups(const Section& section, int fromLevel)
{
    for (int k = int(section.groupHeaders.size()) - 1; k >= fromLevel; --k) {
        if (section.groupFooters[k] >= 0)
            print(section.groupFooters[k]);
        m_repeatedGroups.removeAll(section.groupHeaders[k]);
    }
}

// Prints one master band per row with its details, opening and closing groups where a header
// condition's text changes. The section's footers are reset and activated for its run and
// deactivated after.
void ReportRun::runSection(const Section& section)
{
    DataSet* ds = m_engine.findDataSet(m_bands[section.master].band->dataSet);
    const int rows = ds && ds->isActive() ? ds->recordCount() : 0;
    if (rows == 0)
        return; // an absent or empty data set prints nothing, headers and footers included

    QList<int> sectionBands = section.groupFooters;
    sectionBands << section.masterFooter;
    sectionBands.removeAll(-1);
    for (int b : sectionBands) {
        resetAggregates(b);
        m_activeBands << b;
    }

    const int levels = int(section.groupHeaders.size());
    // A column header keeps room for the master band and all group headers below it, so it never
    // ends a page alone.
    double firstRow = nominalHeight(section.master);
    for (int g : section.groupHeaders)
        firstRow += nominalHeight(g);
    if (section.columnHeader >= 0) {
        // Row 0 is set so the column header shows the first row's values.
        m_rows[ds] = 0;
        print(section.columnHeader, firstRow, false);
        m_columnHeader = section.columnHeader;
    }

    QStringList current;
    int line = 0;
    for (int pos = 0; pos < rows; ++pos) {
        m_rows[ds] = pos;
        QStringList values;
        for (int g : section.groupHeaders)
            values << m_bands[g].condition.render(*this, QString());
        // changed is the outermost level whose condition text differs; levels means none did. The
        // first row opens every level. With ["A","1"] before and ["A","2"] now, changed is 1, so
        // only the inner group closes and reopens.
        int changed = levels;
        if (current.isEmpty()) {
            changed = 0;
        } else {
            for (int k = 0; k < levels; ++k) {
                if (values[k] != current[k]) {
                    changed = k;
                    break;
                }
            }
        }
        if (changed < levels) {
            if (!current.isEmpty()) {
                // Footers show the group that ends: its last row.
                m_rows[ds] = pos - 1;
                closeGroups(section, changed);
                m_rows[ds] = pos;
            }
            for (int k = changed; k < levels; ++k) {
                const int header = section.groupHeaders[k];
                if (section.groupFooters[k] >= 0)
                    resetAggregates(section.groupFooters[k]);
                // A group asking for a new page gets one only when a previous group exists and the
                // page holds content.
                if (m_bands[header].band->startNewPage && !current.isEmpty() && m_contentOnPage)
                    newPage();
                // Keeps room for the master band and the inner group headers that follow this
                // header.
                double reserve = nominalHeight(section.master);
                for (int j = k + 1; j < levels; ++j)
                    reserve += nominalHeight(section.groupHeaders[j]);
                print(header, reserve);
                if (m_bands[header].band->repeatOnNewPage)
                    m_repeatedGroups << header;
            }
            // Line counts rows from 1 within each innermost group.
            line = 0;
            current = values;
        }
        m_line = ++line;
        print(section.master);
        accumulate(ds, true);
        printDetails(section);
    }

    // The closing footers read the last row.
    m_rows[ds] = rows - 1;
    closeGroups(section, 0);
    // Cleared before the master footer, so a page break there does not repeat the column header.
    m_columnHeader = -1;
    if (section.masterFooter >= 0)
        print(section.masterFooter);
    m_rows.remove(ds);
    for (int b : sectionBands)
        m_activeBands.remove(b);
}

// Prints the detail rows whose key fields equal the master row's, for each detail band of the
// section. A detail band on the master's own data set, or on a missing or inactive one, is
// skipped; without detail fields the master field names are used for both sides.
void ReportRun::printDetails(const Section& section)
{
    DataSet* master = m_engine.findDataSet(m_bands[section.master].band->dataSet);
    for (int d : section.details) {
        const Band& band = *m_bands[d].band;
        DataSet* ds = m_engine.findDataSet(band.dataSet);
        if (!ds || !ds->isActive() || ds == master)
            continue;
        const QStringList masterFields = splitFieldList(band.masterFields);
        QStringList detailFields = splitFieldList(band.detailFields);
        if (detailFields.isEmpty())
            detailFields = masterFields;
        if (detailFields.size() != masterFields.size()) {
            m_problems << QStringLiteral("%1: die Schlüsselfelder passen nicht zueinander").arg(band.name);
            continue;
        }
        QString key;
        for (const QString& f : masterFields)
            key += keyText(fieldValue(m_bands[section.master].band->dataSet, f, nullptr)) + QChar(0x1f);
        // The detail rows by key, found once per pass.
        if (!m_detailIndex.contains(d)) {
            QHash<QString, QList<int>>& index = m_detailIndex[d];
            QList<const Field*> fields;
            for (const QString& f : detailFields)
                fields << ds->findField(f);
            for (int pos = 0; pos < ds->recordCount(); ++pos) {
                QString k;
                for (const Field* f : fields)
                    k += keyText(f ? ds->valueAt(pos, f) : QVariant()) + QChar(0x1f);
                index[k] << pos;
            }
        }
        const QList<int> rows = m_detailIndex[d].value(key);
        int line = 0;
        for (int pos : rows) {
            m_rows[ds] = pos;
            m_line = ++line;
            print(d);
            accumulate(ds, false);
        }
        // Later reads of this data set fall back to its current position.
        m_rows.remove(ds);
    }
}

// One pass: the first page, every section in order, the summaries, then the last page's footers.
// With a sink the last page goes to it too, and the returned document has no pages.
Document ReportRun::run()
{
    m_document.title = m_layout.title;
    startPage();
    for (const Section& s : m_sections)
        runSection(s);
    for (int s : m_summaries)
        print(s);
    finishPage();
    if (m_sink && !m_document.pages.isEmpty())
        (*m_sink)(m_document.pages.takeLast());
    return m_document;
}

ReportEngine::ReportEngine() : m_programFolder(QCoreApplication::applicationDirPath()) {}

ReportEngine::~ReportEngine() = default;

void ReportEngine::setDataSet(int slot, DataSet* dataSet)
{
    // Slot numbers outside 0 to SlotCount - 1 are ignored.
    if (slot >= 0 && slot < SlotCount)
        m_slots[size_t(slot)] = dataSet;
}

DataSet* ReportEngine::dataSet(int slot) const
{
    return slot >= 0 && slot < SlotCount ? m_slots[size_t(slot)].data() : nullptr;
}

void ReportEngine::clearDataSets()
{
    for (auto& s : m_slots)
        s = nullptr;
}

// Matches the data set's object name case-insensitively; the lowest slot wins, and an empty name
// finds nothing.
DataSet* ReportEngine::findDataSet(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const auto& s : m_slots)
        if (s && s->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return s.data();
    return nullptr;
}

QString ReportEngine::load(const QString& path)
{
    m_layoutPath = path;
    return m_layout.load(path);
}

void ReportEngine::setLayout(const ReportLayout& layout, const QString& path)
{
    m_layout = layout;
    m_layoutPath = path;
}

// The first pass runs with a total of 0. While texts use the page total, up to three more passes
// run with the last count, stopping once it holds: 9 pages may become 10 when "9" widens a text,
// and a pass with 10 that gives 10 ends the loop. Problems come from the first pass.
Document ReportEngine::prepare()
{
    m_stopped = false;
    try {
        ReportRun first(*this, 0);
        Document document = first.run();
        m_problems = first.problems();
        // "Seite N von M" needs M: run again with the count until it holds (a longer page total may
        // wrap a text onto one more line).
        for (int pass = 0; pass < 3 && first.usesTotalPages(); ++pass) {
            const int total = int(document.pages.size());
            ReportRun again(*this, total);
            document = again.run();
            if (document.pages.size() == total)
                break;
        }
        if (document.title.isEmpty())
            document.title = title();
        return document;
    } catch (const Stopped&) {
        m_stopped = true;
        // A stopped run returns an empty document and leaves m_stopped set.
        return {};
    }
}

// Streams pages to sink as they are finished and returns how many were handed on, or -1 when
// stopped.
int ReportEngine::prepare(const PageSink& sink)
{
    m_stopped = false;
    try {
        int written = 0;
        // Counts the pages handed to the caller's sink.
        const PageSink pass = [&written, &sink](Page&& page) {
            ++written;
            sink(std::move(page));
        };
        // Constructing the run compiles the layout, which tells whether the page total is used
        // before any page is made.
        ReportRun handing(*this, 0, &pass);
        if (handing.usesTotalPages()) {
            // "Seite N von M": a first pass counts the pages, drawing nothing.
            int total = 0;
            const PageSink count = [&total](Page&&) { ++total; };
            // Counts pages without drawing; its pages go to a sink that only counts them.
            ReportRun counting(*this, 0, &count);
            counting.setCountOnly();
            counting.run();
            ReportRun withTotal(*this, total, &pass);
            withTotal.run();
            m_problems = withTotal.problems();
        } else {
            handing.run();
            m_problems = handing.problems();
        }
        return written;
    } catch (const Stopped&) {
        m_stopped = true;
        return -1;
    }
}

QString ReportEngine::title() const
{
    // A layout without a title is named after its file, without the extension.
    return m_layout.title.isEmpty() ? QFileInfo(m_layoutPath).completeBaseName() : m_layout.title;
}
