#pragma once
// The ribbon: the application button at the top left, one category "Veltrane Pagelens" holding
// one panel "Veltrane Pagelens" with the large buttons Open, Stop, Log, Help and About. The
// application button opens a menu with "Save Recovered Data...".

#include <QWidget>

class QAction;
class QMenu;
class QToolButton;

class CRibbonBar : public QWidget {
    Q_OBJECT
public:
    explicit CRibbonBar(QWidget* parent = nullptr);

    QToolButton* ApplicationButton() const { return m_pApplicationButton; }
    QToolButton* OpenButton() const { return m_pOpen; }
    QToolButton* StopButton() const { return m_pStop; }
    QToolButton* LogButton() const { return m_pLog; }
    QToolButton* HelpButton() const { return m_pHelp; }
    QToolButton* AboutButton() const { return m_pAbout; }
    QMenu* ApplicationMenu() const { return m_pApplicationMenu; }
    QAction* SaveDataAction() const { return m_pSaveData; }
    QAction* SaveVbaAction() const { return m_pSaveVba; }

signals:
    void OpenClicked();
    void StopClicked();
    void LogClicked();
    void HelpClicked();
    void AboutClicked();
    void SaveDataClicked();
    void SaveVbaClicked();

private:
    QToolButton* AddLargeButton(QWidget* panel, const QString& name, const QString& label, int image,
                                const QString& tooltip);

    QToolButton* m_pApplicationButton = nullptr;
    QMenu* m_pApplicationMenu = nullptr;
    QAction* m_pSaveData = nullptr;
    QAction* m_pSaveVba = nullptr;
    QToolButton* m_pOpen = nullptr;
    QToolButton* m_pStop = nullptr;
    QToolButton* m_pLog = nullptr;
    QToolButton* m_pHelp = nullptr;
    QToolButton* m_pAbout = nullptr;
};
