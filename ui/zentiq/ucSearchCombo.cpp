#include "ui/zentiq/ucSearchCombo.h"

#include "platform/com/HandlerGuard.h"
#include "platform/com/MvError.h"
#include "platform/db/Connection.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

#include <optional>
#include <vector>

namespace {

const QString kSource = QStringLiteral("Zentiq.ucSearchCombo");
constexpr int kTwipsPerPixel = 15;
constexpr int kKeyRole = Qt::UserRole;

// Heights and offsets of the control's parts, in twips.
constexpr int kTextHeight = 315;
constexpr int kListTop = 300;
constexpr int kButtonWidth = 250;
constexpr int kButtonHeight = 260;
constexpr int kButtonFromRight = 285;
constexpr int kDefaultDropHeight = 1500;

int toPixels(int twips)
{
    return twips / kTwipsPerPixel;
}

[[noreturn]] void typeMismatch()
{
    throw MvError(13, kSource, QStringLiteral("Type mismatch"));
}

// SQLite's LIKE takes % and _ as wildcards; typed text is matched as it stands.
QString likeEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// "P.PlanID" or "[PlanID]" in the query is the column "PlanID" of its rows.
QString bareColumn(QString field)
{
    field = field.trimmed();
    const qsizetype dot = field.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        field = field.mid(dot + 1);
    field.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return field;
}

struct Row
{
    qint64 key;
    QString text; // second column, shown
    QString name; // the name column, matched
};

} // namespace

struct ucSearchCombo::Impl
{
    QString connectionString;
    QString comboSql;
    QString nameField;
    QString defaultText;
    QString storedValue = QStringLiteral("0");
    int dropHeightTwips = kDefaultDropHeight;
    bool suppress = false;
    // Set while code (ours or the host's) writes the text box: its change then runs after
    // the write, outside the signal, so errors reach the writer.
    bool codeWrite = false;
    std::optional<QString> pendingChange;
    bool opened = false;
    std::vector<Row> rows;
    QColor backColor;
    QColor comboBackColor;
    QColor foreColor;
};

ucSearchCombo::ucSearchCombo(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>()), txtKeyLog(new QLineEdit(this)),
      btnDrop(new QToolButton(this)), cmbDrop(new QListWidget(this))
{
    txtKeyLog->setObjectName(QStringLiteral("txtKeyLog"));
    btnDrop->setObjectName(QStringLiteral("btnDrop"));
    cmbDrop->setObjectName(QStringLiteral("cmbDrop"));
    btnDrop->setArrowType(Qt::DownArrow);
    btnDrop->setFocusPolicy(Qt::NoFocus);
    btnDrop->setAutoRaise(true);
    cmbDrop->setVisible(false);
    cmbDrop->setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusProxy(txtKeyLog);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    txtKeyLog->installEventFilter(this);
    cmbDrop->installEventFilter(this);
    cmbDrop->viewport()->installEventFilter(this);

    connect(txtKeyLog, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (d->codeWrite)
            d->pendingChange = text;
        else
            guardHandler(this, [&] { onTextChanged(text); });
    });
    connect(btnDrop, &QToolButton::clicked, this,
            [this] { guardHandler(this, [&] { toggleList(); }); });

    d->backColor = palette().color(QPalette::Window);
    d->comboBackColor = txtKeyLog->palette().color(QPalette::Base);
    d->foreColor = txtKeyLog->palette().color(QPalette::Text);
    resize(width(), toPixels(kTextHeight));
    layoutChildren();
}

ucSearchCombo::~ucSearchCombo() = default;

void ucSearchCombo::FillData()
{
    d->opened = false;
    d->rows.clear();
    resetToDefaultText();
    fillList(QString());
}

void ucSearchCombo::setDropWidth(const QString& twips)
{
    bool ok = false;
    const int value = twips.trimmed().toInt(&ok);
    if (!ok)
        typeMismatch();
    const int w = toPixels(value);
    cmbDrop->setFixedWidth(w);
    txtKeyLog->setFixedWidth(w);
    btnDrop->move(w - toPixels(kButtonFromRight), btnDrop->y());
}

QString ucSearchCombo::DropWidth() const
{
    return QString::number(cmbDrop->width() * kTwipsPerPixel);
}

void ucSearchCombo::setDropHeight(const QString& twips)
{
    bool ok = false;
    const int value = twips.trimmed().toInt(&ok);
    if (!ok)
        typeMismatch();
    d->dropHeightTwips = value;
    cmbDrop->setFixedHeight(toPixels(value));
    if (isDroppedDown())
        showList(true);
}

QString ucSearchCombo::DropHeight() const
{
    return QString::number(d->dropHeightTwips);
}

void ucSearchCombo::setDataValue(const QString& value)
{
    d->storedValue = value;
    if (d->connectionString.isEmpty())
        return;
    // Convert first, so a bad key leaves the control as it was.
    const QString t = value.trimmed();
    bool ok = false;
    qint64 key = t.toLongLong(&ok);
    if (!ok) {
        const double number = t.toDouble(&ok);
        if (!ok)
            typeMismatch();
        key = qRound64(number);
    }
    resetToDefaultText();
    for (int i = 0; i < cmbDrop->count(); ++i) {
        if (cmbDrop->item(i)->data(kKeyRole).toLongLong() == key) {
            cmbDrop->setCurrentRow(i);
            setOwnText(cmbDrop->item(i)->text());
        }
    }
}

QString ucSearchCombo::DataValue() const
{
    const QListWidgetItem* item = cmbDrop->currentItem();
    if (!item || cmbDrop->currentRow() < 0)
        return QStringLiteral("0");
    return QString::number(item->data(kKeyRole).toLongLong());
}

void ucSearchCombo::setDataText(const QString& text)
{
    writeText(text, false);
}

QString ucSearchCombo::DataText() const
{
    return txtKeyLog->text();
}

void ucSearchCombo::setDefaultText(const QString& text)
{
    d->defaultText = text;
}

QString ucSearchCombo::DefaultText() const
{
    return d->defaultText;
}

void ucSearchCombo::setComboSQL(const QString& sql)
{
    d->comboSql = sql;
}

QString ucSearchCombo::ComboSQL() const
{
    return d->comboSql;
}

void ucSearchCombo::setComboNameField(const QString& field)
{
    d->nameField = field;
}

QString ucSearchCombo::ComboNameField() const
{
    return d->nameField;
}

void ucSearchCombo::setConnectionString(const QString& connectionString)
{
    d->connectionString = connectionString;
}

QString ucSearchCombo::ConnectionString() const
{
    return d->connectionString;
}

void ucSearchCombo::setBackColor(const QColor& color)
{
    d->backColor = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    setAutoFillBackground(true);
}

QColor ucSearchCombo::BackColor() const
{
    return d->backColor;
}

void ucSearchCombo::setComboBackColor(const QColor& color)
{
    d->comboBackColor = color;
    for (QWidget* w : {static_cast<QWidget*>(txtKeyLog), static_cast<QWidget*>(cmbDrop)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, color);
        w->setPalette(p);
    }
}

QColor ucSearchCombo::ComboBackColor() const
{
    return d->comboBackColor;
}

void ucSearchCombo::setForeColor(const QColor& color)
{
    d->foreColor = color;
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(txtKeyLog),
                       static_cast<QWidget*>(cmbDrop)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Text, color);
        p.setColor(QPalette::WindowText, color);
        w->setPalette(p);
    }
}

QColor ucSearchCombo::ForeColor() const
{
    return d->foreColor;
}

bool ucSearchCombo::isDroppedDown() const
{
    return !cmbDrop->isHidden();
}

QSize ucSearchCombo::sizeHint() const
{
    return {QWidget::sizeHint().width(), toPixels(kTextHeight)};
}

void ucSearchCombo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void ucSearchCombo::layoutChildren()
{
    const int w = width();
    txtKeyLog->setGeometry(0, 0, w, toPixels(kTextHeight));
    txtKeyLog->setFixedWidth(w);
    cmbDrop->setFixedWidth(w);
    cmbDrop->setGeometry(0, toPixels(kListTop), w, toPixels(d->dropHeightTwips));
    btnDrop->setGeometry(w - toPixels(kButtonFromRight), 1, toPixels(kButtonWidth),
                         toPixels(kButtonHeight));
    btnDrop->raise();
}

void ucSearchCombo::setOwnText(const QString& text)
{
    writeText(text, true);
}

void ucSearchCombo::writeText(const QString& text, bool own)
{
    d->codeWrite = true;
    d->pendingChange.reset();
    txtKeyLog->setText(text);
    d->codeWrite = false;
    if (!d->pendingChange)
        return;
    const QString changed = *d->pendingChange;
    d->pendingChange.reset();
    const bool was = d->suppress;
    d->suppress = own;
    try {
        onTextChanged(changed);
    } catch (...) {
        d->suppress = was;
        throw;
    }
    d->suppress = was;
}

void ucSearchCombo::resetToDefaultText()
{
    setOwnText(d->defaultText);
    if (cmbDrop->count() == 0)
        throw MvError(380, kSource, QStringLiteral("Invalid property value"));
    cmbDrop->setCurrentRow(0);
    txtKeyLog->selectAll();
}

void ucSearchCombo::fillList(QString text)
{
    // The text is bound, so an apostrophe is looked for like any other letter (O'BRIEN).

    if (!d->opened) {
        const QString sql = d->comboSql + QStringLiteral(" AND ") + d->nameField +
                            QStringLiteral(" LIKE '%' || ? || '%' ESCAPE '\\' ORDER BY ") +
                            d->nameField + QStringLiteral(" ASC");
        db::Connection connection(d->connectionString);
        db::Recordset rs = connection.query(sql, {likeEscaped(text)});
        connection.close();

        int nameColumn = rs.fieldIndex(bareColumn(d->nameField));
        if (nameColumn < 0)
            nameColumn = 1;
        if (rs.fieldNames().size() < 2)
            throw MvError(3265, kSource,
                          QStringLiteral("Item cannot be found in the collection corresponding "
                                         "to the requested name or ordinal."));
        std::vector<Row> rows;
        rows.reserve(rs.recordCount());
        for (const QVariantList& r : rs.rows()) {
            if (r.at(1).isNull())
                throw MvError(94, kSource, QStringLiteral("Invalid use of Null"));
            bool ok = false;
            const qint64 key = r.at(0).toLongLong(&ok);
            if (!ok)
                typeMismatch();
            rows.push_back({key, r.at(1).toString(), r.at(nameColumn).toString()});
        }
        d->rows = std::move(rows);
        d->opened = true;
    }

    const QSignalBlocker block(cmbDrop);
    cmbDrop->clear();
    auto* first = new QListWidgetItem(d->defaultText);
    first->setData(kKeyRole, qint64(0));
    cmbDrop->addItem(first);
    for (const Row& row : d->rows) {
        if (!text.isEmpty() && !row.name.contains(text, Qt::CaseInsensitive))
            continue;
        auto* item = new QListWidgetItem(row.text);
        item->setData(kKeyRole, row.key);
        cmbDrop->addItem(item);
    }
    // A rebuilt list has no selected row until the user or the host picks one.
    cmbDrop->setCurrentRow(-1);
    cmbDrop->clearSelection();
}

void ucSearchCombo::onTextChanged(const QString& text)
{
    if (d->suppress) {
        if (text == d->defaultText)
            fillList(QString());
        return;
    }
    fillList(text);
    if (!isDroppedDown())
        showList(true);
}

void ucSearchCombo::choose()
{
    showList(false);
    // Enter on an untouched control takes the first row as it stands.
    if (cmbDrop->currentRow() < 0 && txtKeyLog->text() == d->defaultText && cmbDrop->count() > 0)
        cmbDrop->setCurrentRow(0);
    const QListWidgetItem* item = cmbDrop->currentRow() >= 0 ? cmbDrop->currentItem() : nullptr;
    const int row = cmbDrop->currentRow();
    setOwnText(item ? item->text() : QString());
    // Putting DefaultText back refilled the list; keep the first row chosen.
    if (row == 0 && cmbDrop->count() > 0)
        cmbDrop->setCurrentRow(0);
    emit Change();
    d->storedValue = DataValue();
    txtKeyLog->setFocus();
    txtKeyLog->selectAll();
}

void ucSearchCombo::showList(bool shown)
{
    cmbDrop->setVisible(shown);
    const int listHeight = toPixels(d->dropHeightTwips);
    if (shown) {
        cmbDrop->setGeometry(0, toPixels(kListTop), cmbDrop->width(), listHeight);
        cmbDrop->raise();
        raise();
    }
    // The control grows over whatever lies below it on the host window.
    resize(width(), toPixels(kTextHeight) + (shown ? listHeight : 0));
}

void ucSearchCombo::toggleList()
{
    showList(!isDroppedDown());
    txtKeyLog->setFocus();
    txtKeyLog->selectAll();
}

bool ucSearchCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtKeyLog) {
        if (event->type() == QEvent::MouseButtonPress) {
            guardHandler(this, [&] { toggleList(); });
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            bool handled = true;
            guardHandler(this, [&] {
                switch (key) {
                case Qt::Key_Down:
                    if (!isDroppedDown())
                        showList(true);
                    cmbDrop->setFocus();
                    break;
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    showList(false);
                    if (cmbDrop->currentRow() >= 0 || txtKeyLog->text() == d->defaultText)
                        choose();
                    else
                        emit NotInList(txtKeyLog->text());
                    break;
                case Qt::Key_Escape:
                    showList(false);
                    break;
                case Qt::Key_Tab:
                    // Typing that leaves one row takes it, as Enter would; Tab then moves
                    // on as usual.
                    if (isDroppedDown() && txtKeyLog->text() != d->defaultText &&
                        cmbDrop->count() == 2) {
                        cmbDrop->setCurrentRow(1);
                        choose();
                    } else if (isDroppedDown()) {
                        showList(false);
                    }
                    handled = false;
                    break;
                default:
                    handled = false;
                }
            });
            return handled;
        }
    } else if (watched == cmbDrop->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QListWidgetItem* item = cmbDrop->itemAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && item) {
            cmbDrop->setCurrentItem(item);
            guardHandler(this, [&] { choose(); });
            return true;
        }
    } else if (watched == cmbDrop && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        bool handled = true;
        guardHandler(this, [&] {
            switch (key) {
            case Qt::Key_Up:
                if (cmbDrop->currentRow() <= 0)
                    txtKeyLog->setFocus();
                else
                    handled = false;
                break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                choose();
                break;
            case Qt::Key_Escape:
                showList(false);
                break;
            default:
                handled = false;
            }
        });
        return handled;
    }
    return QWidget::eventFilter(watched, event);
}
