#include "app/AboutForm.h"

#include "app/AppResources.h"
#include "app/ManualWindow.h"
#include "app/ProductInfo.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tarn {

namespace {

// Only styles the label to look like a link; it reacts to clicks once the caller installs an event
// filter on it.
QLabel* LinkLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

QString TAboutForm::VersionText() {
    return tr("版本: %1")
        .arg(QStringLiteral("%1.%2").arg(ProductInfo::VersionMajor).arg(ProductInfo::VersionMinor));
}

TAboutForm::TAboutForm(const QString& applicationTitle, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("关于 %1").arg(applicationTitle));
    setObjectName(QStringLiteral("AboutForm"));

    FIcon = new QLabel(this);
    QIcon icon = QApplication::windowIcon();
    // Must run before the ":/tarn/tarn.svg" lookup below, which serves when the application has no
    // window icon.
    InitAppResources();
    if (icon.isNull())
        icon = QIcon(QStringLiteral(":/tarn/tarn.svg"));
    // QIcon may return a pixmap smaller than asked for, so it is scaled up to fill the 32 by 32
    // label.
    FIcon->setPixmap(icon.pixmap(32, 32).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    FIcon->setFixedSize(32, 32);
    FIcon->installEventFilter(this);

    auto* product = new QLabel(applicationTitle, this);
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    auto* version = new QLabel(VersionText(), this);
    FCopyright = new QLabel(ProductInfo::Copyright(), this);
    FCopyright->setWordWrap(true);
    FManual = LinkLabel(tr("使用手册"), this);
    FManual->setObjectName(QStringLiteral("lblManual"));
    FManual->setToolTip(ManualFile());
    FManual->installEventFilter(this);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    for (QLabel* l : {product, version, FCopyright, FManual})
        text->addWidget(l);
    text->addStretch();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr("确定(&O)"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->addWidget(FIcon, 0, 0, Qt::AlignTop);
    grid->addLayout(text, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    // The size is fixed before centring because rect() is read there: 341 by 194 has its centre at
    // (170, 96), which is subtracted from the screen's centre.
    setFixedSize(ClientWidth, ClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && watched == FIcon) {
        FCreditShown = FCreditShown == 1 ? 2 : 1;
        FCopyright->setText(FCreditShown == 1 ? ProductInfo::CreditText1() : ProductInfo::CreditText2());
        return true;
    }
    // Taking the press keeps the release on the label, where it counts as the click.
    if (watched == FManual && event->type() == QEvent::MouseButtonPress)
        return true;
    if (watched == FManual && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The box is modal: it goes first, so that the manual can be read beside the window.
        accept();
        // Given the box's parent, not the box, which is destroyed as soon as ShowAboutBox returns.
        ShowManual(parentWidget());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowAboutBox(const QString& applicationTitle, QWidget* parent) {
    TAboutForm form(applicationTitle, parent);
    form.exec();
}

} // namespace tarn
