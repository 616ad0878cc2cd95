/*
 * Shows how the fitting criterion varies over a grid of Cv and Cs/Cv around a fitted curve. The
 * constructor copies the fit, the curve's parameters and the replicates, but evaluates nothing;
 * Compute does that, called from outside or by toggling the box. Its result goes into FLandscape,
 * and the chart, the note and the save button are then set from it. Two process-wide hooks can
 * stand in for the modal loop and add a stop condition.
 */
#include "app/LandscapeDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ChartExport.h"
#include "app/Prompter.h"
#include "chart/LandscapeChart.h"

namespace tarn {

namespace {

TdlgLandscape::TShowModalHook& ShowModalHook() {
    static TdlgLandscape::TShowModalHook hook;
    return hook;
}

std::function<bool()>& StopHook() {
    static std::function<bool()> hook;
    return hook;
}

} // namespace

void TdlgLandscape::SetShowModalHook(TShowModalHook hook) {
    ShowModalHook() = std::move(hook);
}

void TdlgLandscape::SetStopHook(std::function<bool()> hook) {
    StopHook() = std::move(hook);
}

int TdlgLandscape::ShowModal() {
    // Without a hook the dialog runs its ordinary modal loop; with one, the hook's return value
    // becomes the dialog's result.
    return ShowModalHook() ? ShowModalHook()(*this) : exec();
}

TdlgLandscape::TdlgLandscape(const TFitDescription& fit, const TCurveParams& fitted,
                             std::vector<TCurveParams> replicates, const QString& cloudNote, QWidget* parent)
    : QDialog(parent), FFit(fit), FFitted(fitted), FReplicates(std::move(replicates)), FCloudNote(cloudNote) {
    setObjectName(QStringLiteral("dlgLandscape"));
    setWindowTitle(tr("拟合景观"));
    resize(860, 660);
    auto* layout = new QVBoxLayout(this);
    FNote = new QLabel(this);
    FNote->setObjectName(QStringLiteral("lblLandscapeNote"));
    FNote->setWordWrap(true);
    layout->addWidget(FNote);
    FChart = new TLandscapeChart(this);
    layout->addWidget(FChart, 1);
    FProfile = new QCheckBox(tr("各点取最优 Ex（较慢）"), this);
    FProfile->setObjectName(QStringLiteral("cbProfileEx"));
    FProfile->setToolTip(tr("不勾选时在拟合的 Ex 处计算；勾选时每个 Cv、Cs/Cv 取使准则最小的 Ex"));
    layout->addWidget(FProfile);
    auto* buttons = new QDialogButtonBox(this);
    // A button with the action role neither accepts nor rejects, so the window stays open while a
    // picture is saved.
    FSave = buttons->addButton(tr("保存图片(&P)…"), QDialogButtonBox::ActionRole);
    FSave->setObjectName(QStringLiteral("btnSaveLandscape"));
    buttons->addButton(tr("关闭"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FSave, &QPushButton::clicked, this, [this] { SavePicture(); });
    // The signal also comes when code changes the box with setChecked, so that alone starts a
    // computation.
    connect(FProfile, &QCheckBox::toggled, this, [this] { Compute(); });
}

bool TdlgLandscape::Compute() {
    TLandscapeSettings settings;
    settings.ProfileEx = FProfile->isChecked();
    // The rows are spread over every core; the calling thread takes its share and keeps the progress
    // dialog answering between rows. The dialog blocks the whole program meanwhile: nothing may change
    // the curve whose landscape is being computed.
    QProgressDialog progress(tr("正在计算拟合景观…"), tr("停止"), 0, 1, this);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(300);
    TLandscapeHooks hooks;
    hooks.Progress = [&](int done, int total) {
        // The dialog is made with a provisional maximum of 1, so the real total has to be set
        // before the value: 1 done out of 1 would count as finished and reset the dialog.
        progress.setMaximum(total);
        progress.setValue(done);
        QCoreApplication::processEvents();
    };
    hooks.StopRequested = [&] { return progress.wasCanceled() || (StopHook() && StopHook()()); };
    // Cleared before each run, because an empty failure together with no landscape is how a
    // stopped run is told from a failed one.
    FFailure.clear();
    try {
        FLandscape = EvaluateLandscape(FFit, FFitted, settings, hooks);
    } catch (const std::exception& e) {
        // An exception skips the assignment, so the landscape of an earlier run would otherwise
        // remain and pass for this one's.
        FLandscape.reset();
        FFailure = QString::fromUtf8(e.what());
    }
    FSave->setEnabled(FLandscape.has_value());
    if (!FLandscape) {
        FNote->setText(FFailure.isEmpty() ? tr("拟合景观的计算已停止。")
                                          : tr("无法计算拟合景观：%1").arg(FFailure));
        return false;
    }
    FChart->SetLandscape(*FLandscape, FReplicates);
    // How much of the grid lies within the first contour: a few cells are a well-defined optimum, a
    // long stretch is a valley the data do not resolve.
    const double reference = TLandscapeChart::BandReference(*FLandscape);
    // Grid points without a value count in neither number. With 800 valued points, 40 of them in
    // band 0, the note says 5.0 %.
    std::size_t valued = 0, near = 0;
    for (const std::optional<double>& v : FLandscape->Values)
        if (v) {
            ++valued;
            near += TLandscapeChart::BandOf(*v, reference) == 0;
        }
    const QString cloud =
        !FReplicates.empty() ? tr("圆点为自助法 %1 次抽样的拟合。").arg(FReplicates.size()) : FCloudNote;
    // Each arg fills the lowest-numbered marker still left, so the calls must keep the order of
    // the markers. The share is 0.0 when no point has a value, which avoids dividing by zero.
    FNote->setText(tr("%1 × %2 个点；准则在最小值 %3 倍以内的点占有值点的 %4 "
                      "%。星号为当前曲线，圆圈为网格上准则最小处，虚线为搜索范围。%5")
                       .arg(FLandscape->Cv.size())
                       .arg(FLandscape->Cs_Cv.size())
                       .arg(TLandscapeChart::RatioSteps().front())
                       .arg(QString::number(valued ? 100.0 * double(near) / double(valued) : 0.0, 'f', 1))
                       .arg(cloud));
    return true;
}

void TdlgLandscape::SavePicture() {
    QString filter;
    QString file = Prompter().SaveFileNameWithFilter(this, tr("保存图片"), ChartPictureFilter(), {}, &filter);
    if (file.isEmpty())
        return;
    // The format is read from the resolved name, so the filter picked in the dialog is taken into
    // account before that format's options are offered.
    file = ResolvePictureFileName(file, filter);
    const TPictureFormat format = PictureFormatOf(file);
    TPictureOptions options = DefaultPictureOptions(format);
    if (!Prompter().PictureOptions(this, options, IsRasterFormat(format), FChart->size()))
        return;
    QString error;
    if (!SaveChartPicture(FChart, file, &error, options))
        ShowError(this, tr("图片未能保存到 %1\n%2").arg(file, error));
}

} // namespace tarn
