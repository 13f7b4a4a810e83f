/*
 * Builds the ribbon strip: an application button whose drop-down menu holds the two save actions,
 * and a tab widget with one category page holding a single panel of large buttons with the text
 * under the icon. Each button and menu action is wired straight to a parameterless signal of the
 * bar. Outside code connects to those signals and enables or disables controls through the
 * accessors rather than reaching into the layouts. Every widget gets an object name so it can be
 * found by name.
 */
#include "app/RibbonBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppImages.h"
#include "app/AppTexts.h"

// Every child is created with a parent inside the bar, so Qt's parent-child ownership deletes them
// all with the bar and no member pointer needs freeing.
CRibbonBar::CRibbonBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ribbonBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(6);

    // The application button: no label, the product name as its tooltip.
    m_pApplicationButton = new QToolButton(this);
    m_pApplicationButton->setObjectName(QStringLiteral("applicationButton"));
    m_pApplicationButton->setIcon(AppImages::ApplicationButtonImage());
    m_pApplicationButton->setIconSize(QSize(36, 36));
    // The fixed 42-pixel size leaves (42 - 36) / 2 = 3 pixels around the 36-pixel icon on each
    // side.
    m_pApplicationButton->setFixedSize(42, 42);
    m_pApplicationButton->setAutoRaise(true);
    m_pApplicationButton->setToolTip(AppText::ProductName);
    layout->addWidget(m_pApplicationButton, 0, Qt::AlignTop);

    // The application menu; saving needs a scan, so it starts disabled.
    m_pApplicationMenu = new QMenu(m_pApplicationButton);
    m_pApplicationMenu->setObjectName(QStringLiteral("applicationMenu"));
    m_pSaveData = m_pApplicationMenu->addAction(QStringLiteral("Save Recovered Data..."));
    m_pSaveData->setObjectName(QStringLiteral("saveDataAction"));
    m_pSaveData->setEnabled(false);
    m_pApplicationButton->setMenu(m_pApplicationMenu);
    // InstantPopup opens the menu as soon as the button is pressed, and the button's own action is
    // not triggered.
    m_pApplicationButton->setPopupMode(QToolButton::InstantPopup);
    connect(m_pSaveData, &QAction::triggered, this, &CRibbonBar::SaveDataClicked);
    m_pSaveVba = m_pApplicationMenu->addAction(QStringLiteral("Save VBA Modules..."));
    m_pSaveVba->setObjectName(QStringLiteral("saveVbaAction"));
    // Like saving data, saving the modules starts disabled; outside code enables both through
    // SaveDataAction() and SaveVbaAction().
    m_pSaveVba->setEnabled(false);
    connect(m_pSaveVba, &QAction::triggered, this, &CRibbonBar::SaveVbaClicked);

    // One category.
    auto* categories = new QTabWidget(this);
    categories->setObjectName(QStringLiteral("ribbonCategories"));
    categories->setDocumentMode(true);
    auto* category = new QWidget(categories);
    category->setObjectName(QStringLiteral("ribbonCategory"));
    categories->addTab(category, AppText::CategoryName);
    // A stretch factor of 1 gives the tab widget all the extra width, while the application button
    // keeps its fixed size.
    layout->addWidget(categories, 1);

    auto* categoryLayout = new QHBoxLayout(category);
    categoryLayout->setContentsMargins(2, 2, 2, 2);

    // One panel: its buttons above, its name below, as ribbon panels show it.
    auto* panel = new QWidget(category);
    panel->setObjectName(QStringLiteral("ribbonPanel"));
    // A child widget draws no title bar, so this title and icon are not shown by the panel itself;
    // the visible name is the label added below the buttons.
    panel->setWindowTitle(AppText::CategoryName);
    panel->setWindowIcon(QIcon(AppImages::PanelImage(1)));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    panelLayout->setSpacing(0);
    auto* buttons = new QWidget(panel);
    buttons->setObjectName(QStringLiteral("ribbonPanelButtons"));
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(2);
    panelLayout->addWidget(buttons);
    auto* panelName = new QLabel(AppText::CategoryName, panel);
    panelName->setObjectName(QStringLiteral("ribbonPanelName"));
    panelName->setAlignment(Qt::AlignCenter);
    panelName->setEnabled(false);
    panelLayout->addWidget(panelName);

    auto* separator = new QFrame(category);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    categoryLayout->addWidget(panel);
    categoryLayout->addWidget(separator);
    // The trailing stretch takes the spare width, keeping the panel and its separator at the left
    // of the category.
    categoryLayout->addStretch(1);

    // The numbers are indexes passed to AppImages::RibbonImage and kept on each button as its
    // imageIndex property.
    m_pOpen = AddLargeButton(buttons, QStringLiteral("ribbonOpen"), QStringLiteral("Open"), 0,
                             QStringLiteral("Select file to recover."));
    m_pStop = AddLargeButton(buttons, QStringLiteral("ribbonStop"), QStringLiteral("Stop"), 1,
                             QStringLiteral("Stop the process."));
    m_pLog = AddLargeButton(buttons, QStringLiteral("ribbonLog"), QStringLiteral("Log"), 5,
                            QStringLiteral("Save log file for the recovery process."));
    m_pHelp = AddLargeButton(buttons, QStringLiteral("ribbonHelp"), QStringLiteral("Help"), 8, QStringLiteral("Help"));
    m_pAbout = AddLargeButton(buttons, QStringLiteral("ribbonAbout"), QStringLiteral("About"), 9, QStringLiteral("About"));
    m_pStop->setEnabled(false);

    connect(m_pOpen, &QToolButton::clicked, this, &CRibbonBar::OpenClicked);
    connect(m_pStop, &QToolButton::clicked, this, &CRibbonBar::StopClicked);
    connect(m_pLog, &QToolButton::clicked, this, &CRibbonBar::LogClicked);
    connect(m_pHelp, &QToolButton::clicked, this, &CRibbonBar::HelpClicked);
    connect(m_pAbout, &QToolButton::clicked, this, &CRibbonBar::AboutClicked);
}

// Creates a 32-pixel icon button with its label under the icon, appends it to panel's layout and
// returns it. The panel must already have a layout, because layout() is used without a check. The
// image index is also stored in the dynamic property imageIndex, so it can be read back later
// through property().
QToolButton* CRibbonBar::AddLargeButton(QWidget* panel, const QString& name, const QString& label, int image,
                                        const QString& tooltip)
{
    auto* button = new QToolButton(panel);
    button->setObjectName(name);
    button->setText(label);
    button->setIcon(AppImages::RibbonImage(image));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setMinimumWidth(52);
    button->setProperty("imageIndex", image);
    panel->layout()->addWidget(button);
    return button;
}
