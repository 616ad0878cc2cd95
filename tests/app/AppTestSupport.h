#pragma once
// Shared pieces of the main-window tests: a prompter that answers without modal loops and records
// what was asked, a temporary settings file, and small documents.
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/Prompter.h"
#include "document/ResultDocument.h"
#include "document/Settings.h"
#include "series/ChartContent.h"

namespace tarn::test {

// A widget or action of the window by its object name: the panels of the window keep their widgets
// to themselves, and the tests reach them the way Qt's own tools do.
template <class T> T* Part(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::logic_error(std::string("the window has no ") + name);
    return found;
}

struct TRecordedMessage {
    QMessageBox::Icon Icon;
    QString Text;
};

class TScriptedPrompter : public IPrompter {
  public:
    std::vector<TRecordedMessage> Messages;
    std::deque<QMessageBox::StandardButton> Answers; // default: the box's default button
    std::deque<QString> FileNames;                   // default: cancelled
    QStringList SuggestedNames;                      // what each save dialog offered
    std::deque<QString> Filters;                     // the filter chosen in each typed save dialog
    // The picture-options dialog: what it was asked with, and what it answers (unchanged options
    // when empty; `Cancel` makes it cancel).
    struct TPictureQuestion {
        TPictureOptions Options;
        bool Raster;
    };
    std::vector<TPictureQuestion> PictureQuestions;
    std::optional<TPictureOptions> PictureAnswer;
    bool CancelPictureOptions = false;

    QMessageBox::StandardButton Message(QWidget*, QMessageBox::Icon icon, const QString& text,
                                        QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton def) override {
        Messages.push_back({icon, text});
        if (Answers.empty())
            return def;
        const auto answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    QString OpenFileName(QWidget*, const QString&, const QString&) override { return NextFileName(); }
    QString ExistingFolder(QWidget*, const QString&) override { return NextFileName(); }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&,
                         const QString& suggested) override {
        SuggestedNames << suggested;
        return NextFileName();
    }

    QString SaveFileNameWithFilter(QWidget*, const QString&, const QString& filter, const QString& suggested,
                                   QString* selectedFilter) override {
        SuggestedNames << suggested;
        QString chosen = filter.section(QStringLiteral(";;"), 0, 0);
        if (!Filters.empty()) {
            chosen = Filters.front();
            Filters.pop_front();
        }
        if (selectedFilter)
            *selectedFilter = chosen;
        return NextFileName();
    }
    bool PictureOptions(QWidget*, TPictureOptions& options, bool raster, const QSize&) override {
        PictureQuestions.push_back({options, raster});
        if (CancelPictureOptions)
            return false;
        if (PictureAnswer)
            options = *PictureAnswer;
        return true;
    }

  private:
    QString NextFileName() {
        if (FileNames.empty())
            return {};
        const QString name = FileNames.front();
        FileNames.pop_front();
        return name;
    }
};

// Installs a scripted prompter for the lifetime of the object.
class TPrompterScope {
  public:
    TPrompterScope() : FPrevious(SetPrompter(std::make_unique<TScriptedPrompter>())) {}
    ~TPrompterScope() { SetPrompter(std::move(FPrevious)); }
    TScriptedPrompter& operator*() const { return static_cast<TScriptedPrompter&>(Prompter()); }
    TScriptedPrompter* operator->() const { return &**this; }

  private:
    std::unique_ptr<IPrompter> FPrevious;
};

inline std::filesystem::path PathOf(const QString& name) {
    return std::filesystem::path(name.toStdString());
}

// Writes a settings file with the given object into the folder and loads it as the process settings.
inline void UseSettings(const QTemporaryDir& dir, const nlohmann::ordered_json& object) {
    TTarnSettings settings;
    settings.Json() = object;
    settings.SaveAs(PathOf(dir.filePath(QString::fromUtf8(SettingsFileName))));
    Settings().Load(PathOf(dir.filePath(QString::fromUtf8(SettingsFileName))));
}

inline nlohmann::ordered_json DefaultSettingsObject() {
    return {{"version", "2.0"},
            {"remoteversion", "2.0"},
            {"tips", nlohmann::ordered_json::array()},
            {"titles", nlohmann::ordered_json::array()},
            {"config", nlohmann::ordered_json::object()}};
}

// A content with: position 1 an observed series of six points (one of them a surveyed flood, group 1),
// position 2 a curve fitted to it, position 3 a curve from typed parameters, position 4 a second
// observed series whose title is blank.
inline void FillSampleContent(TTarnChartContent& content) {
    content.SetTitle("测试站年最大洪峰流量频率曲线");
    TSourcePointSeries* points = content.AddSourcePointSeries();
    points->SetTitle("测试站实测洪峰");
    const double p[] = {0.02, 0.1, 0.3, 0.5, 0.7, 0.9};
    const double q[] = {5200, 3100, 2000, 1500, 1100, 700};
    for (int i = 0; i < 6; ++i)
        points->AddPXp(p[i], q[i], 1.0, i == 0 ? 1 : 0, std::to_string(1950 + i));
    points->SetEx(1800);
    points->SetCv(0.6);
    points->SetCs(1.8);
    TCustomMatchLineSeries* fitted = content.AddMatchLineSeries(mltP3, 1800, 0.6, 3);
    fitted->SetRefSourcePointSeries(points);
    content.AddMatchLineSeries(mltGumbel, 1000, 0.5, 2);
    TSourcePointSeries* blank = content.AddSourcePointSeries();
    blank->SetTitle("   ");
    blank->AddPXp(0.5, 100.0, "2000");
}

inline QString WriteSampleDocument(const QTemporaryDir& dir,
                                   const QString& name = QStringLiteral("sample.hfrq")) {
    TTarnChartContent content;
    FillSampleContent(content);
    const QString file = dir.filePath(name);
    SaveFile(content, PathOf(file));
    return file;
}

} // namespace tarn::test
