// Paging through the whole picture list of the large demo firmware in the real main
// window (offscreen), against the core decoding the same pictures: what the window adds
// to the decoding its rows need. Each page is scrolled to and painted at once. Besides
// the ratio it prints the mean time per page (page_ms), the decoding of the same
// pictures per page (decode_per_page_ms) and what the toolkit alone spends on scrolling
// and repainting a page of empty rows (toolkit_page_ms).

#include "BenchSupport.h"

#include "TestFolders.h"
#include "app/ListController.h"
#include "app/MainWindow.h"
#include "core/base/Error.h"
#include "core/base/ProgramFiles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTest>

#include <memory>

namespace glyphsmith::bench {

namespace {

// The window's dialogs: none is expected; any message is kept to report it.
class NoDialogs : public gui::UserDialogs {
public:
    QString message;

    std::optional<QString> ChooseFile(gui::FileDialog, const QString&, const QString&) override { return {}; }
    void ShowMessage(const QString& caption, const QString& text, MessageIcon) override
    {
        message = caption + QStringLiteral(": ") + text;
    }
    bool AskYesNo(const QString&, const QString&, MessageIcon, bool) override { return false; }
    gui::Answer AskYesNoCancel(const QString&, const QString&, MessageIcon) override { return gui::Answer::Cancel; }
    std::optional<QString> InputText(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> ChooseFolder(const QString&, const QString&) override { return {}; }
    bool Exec(QDialog&) override { return false; }
};

// Draws nothing: paging with it measures what scrolling and repainting the list costs
// in the toolkit alone.
class EmptyRows : public QStyledItemDelegate {
public:
    explicit EmptyRows(int height)
        : height_(height)
    {
    }
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override { }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(1, height_); }

private:
    int height_;
};

void PageThrough(QListView& list, int pages, int pageRows)
{
    for (int page = 1; page <= pages; ++page) {
        list.scrollTo(list.model()->index(page * pageRows, 0), QAbstractItemView::PositionAtTop);
        list.viewport()->repaint();
    }
}

// A shown main window at its default size with the firmware open: the rows painted at
// opening are decoded, the others not yet.
struct OpenWindow {
    NoDialogs* dialogs = nullptr;
    std::unique_ptr<gui::TfmMain> window;
    QListView* list = nullptr;

    OpenWindow()
    {
        auto owned = std::make_unique<NoDialogs>();
        dialogs = owned.get();
        window = std::make_unique<gui::TfmMain>(std::move(owned));
        window->resize(922, 669);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            throw std::runtime_error("the window was not shown");
        window->OpenFile(RawFilePath());
        if (window->Session().ImageCount() != kPictureCount)
            throw std::runtime_error("the firmware did not open: " + dialogs->message.toStdString());
        list = window->findChild<QListView*>(QStringLiteral("lbImages"));
        QApplication::processEvents();
    }

    // Rows per page: the rows the viewport shows whole.
    int PageRows() const
    {
        const int rowHeight = list->visualRect(list->model()->index(0, 0)).height();
        return std::max(1, list->viewport()->height() / rowHeight);
    }

    // The pictures not decoded yet that the rows lead to, in row order, once each.
    std::vector<int> PicturesToDecode() const
    {
        std::vector<int> pictures;
        std::vector<bool> seen(static_cast<std::size_t>(kPictureCount), false);
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const int i = window->PictureList().RowToImageIndex(row);
            if (i >= 0 && !seen[static_cast<std::size_t>(i)]
                && !window->Session().OriginalImages()[static_cast<std::size_t>(i)].Picture) {
                seen[static_cast<std::size_t>(i)] = true;
                pictures.push_back(i);
            }
        }
        return pictures;
    }
};

void BM_PageThroughList(benchmark::State& state)
{
    RatioReport report;
    int pages = 0;
    std::size_t pictures = 0;
    double pageSeconds = 0;    // summed over the iterations, per page
    double decodeSeconds = 0;  // the same pictures decoded by the core, per page
    double toolkitSeconds = 0; // scrolling and repainting empty rows, per page
    for (auto _ : state) {
        // Untimed: a fresh window and a fresh session, neither with a picture decoded
        // beyond what opening the window painted.
        std::unique_ptr<OpenWindow> open;
        NullHost host;
        EditSession session(host);
        try {
            open = std::make_unique<OpenWindow>();
            session.OpenFirmware(RawFilePath());
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        QListView& list = *open->list;
        const int pageRows = open->PageRows();
        const int rows = list.model()->rowCount();
        const std::vector<int> toDecode = open->PicturesToDecode();
        pages = (rows + pageRows - 1) / pageRows - 1; // page 0 was painted when the window opened
        pictures = toDecode.size();

        QString error;
        double baseline = 0;
        const double seconds
            = report.Measure([&] { PageThrough(list, pages, pageRows); },
                             [&] {
                                 const auto start = std::chrono::steady_clock::now();
                                 try {
                                     for (int i : toDecode)
                                         session.GetImagePicture(i);
                                 } catch (const GlyphError& e) {
                                     error = e.message();
                                 }
                                 baseline
                                     = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                             });
        if (!error.isEmpty()) {
            state.SkipWithError(("a picture failed to decode: " + error).toStdString().c_str());
            return;
        }
        int left = 0;
        for (int i : toDecode)
            left += open->window->Session().OriginalImages()[static_cast<std::size_t>(i)].Picture ? 0 : 1;
        if (left > 0) {
            state.SkipWithError("paging left rows unpainted");
            return;
        }
        state.SetIterationTime(seconds / std::max(1, pages));
        pageSeconds += seconds / std::max(1, pages);
        decodeSeconds += baseline / std::max(1, pages);

        // The toolkit's share: the same paging with rows that draw nothing.
        QAbstractItemDelegate* rowsDelegate = list.itemDelegate();
        EmptyRows empty(list.visualRect(list.model()->index(0, 0)).height());
        list.setItemDelegate(&empty);
        list.scrollToTop();
        toolkitSeconds += Seconds([&] { PageThrough(list, pages, pageRows); }) / std::max(1, pages);
        list.setItemDelegate(rowsDelegate);
    }
    const double iterations = std::max<double>(1, double(state.iterations()));
    state.counters["page_ms"] = pageSeconds / iterations * 1e3;
    state.counters["decode_per_page_ms"] = decodeSeconds / iterations * 1e3;
    state.counters["toolkit_page_ms"] = toolkitSeconds / iterations * 1e3;
    state.counters["pages"] = pages;
    state.counters["pictures"] = static_cast<double>(pictures);
    report.Publish(state, 1.5);
}
BENCHMARK(BM_PageThroughList)
    ->Name("MainWindow/page_through_3000/vs_decoding_the_same/target_1.5")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

} // namespace glyphsmith::bench

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window's folders are the benchmark's own, never the user's (TestFolders.h): it
    // starts as on a first run, in the built-in skin. GLYPHSMITH_BENCH_NO_SKIN=1 measures it
    // without a skin.
    if (qEnvironmentVariableIsSet("GLYPHSMITH_BENCH_NO_SKIN"))
        glyphsmith::ProgramSettings()->setValue(QStringLiteral("fmMain/sSkinManager1_Active"), false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
