// The merge dialogs as laid out on screen: the file on top, below it one
// row of the label "Merge and " and the two choices side by side.

#include "uitesthelp.h"
#include "file.h"
#include "filepath.h"
#include "uibutton.h"
#include "uifileinput.h"
#include "uimergecordlg.h"
#include "uimergeestdlg.h"
#include <QWidget>
#include <memory>

namespace
{

QRect placeIn( uiBaseObject& obj, QWidget* top )
{
    QWidget* w = obj.getWidget();
    return QRect( w->mapTo(top,QPoint(0,0)), w->size() );
}

}


TEST( MergeDialogLayout, LabelLeftOfTheChoicesSideBySide )
{
    for ( int cor=0; cor<2; cor++ )
    {
	std::unique_ptr<uiMergeEstDlg> dlg( cor ? new uiMergeCorDlg(nullptr)
						 : new uiMergeEstDlg(nullptr) );
	SCOPED_TRACE( cor ? "correction file" : "mistie file" );
	const BufferString png = FilePath::getTempFullPath( "mergedlg", "png" );
	ASSERT_TRUE( dlg->grab(png) );
	File::remove( png );
	QWidget* top = dlg->getWidget();
	uiBaseObject* lbl = dlg->findChild( "Merge and ", true );
	ASSERT_TRUE( lbl );
	const QRect file = placeIn( *dlg->fileField(), top );
	const QRect label = placeIn( *lbl, top );
	const QRect keep = placeIn( *dlg->keepBox(), top );
	const QRect repl = placeIn( *dlg->replaceBox(), top );
	for ( const QRect& r : { label, keep, repl } )
	{
	    EXPECT_GE( r.top(), file.bottom() );		// below the file
	    EXPECT_LE( std::abs(r.center().y()-keep.center().y()), 4 );
	}
	EXPECT_LE( label.right(), keep.left() );
	EXPECT_LE( keep.right(), repl.left() );
	EXPECT_LE( std::abs(label.left()-file.left()), 8 );
    }
}
