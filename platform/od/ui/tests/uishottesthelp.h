#pragma once
// Checks of the PNGs that the screenshot registry renders, for the tests of
// the windows that register themselves.
#include "uiscreenshots.h"
#include "uitable.h"
#include "bufstringset.h"
#include "file.h"
#include "filepath.h"
#include "gtest/gtest.h"
#include <QHeaderView>
#include <QImage>
#include <QRegularExpression>
#include <QTableWidget>
#include <algorithm>
#include <string>
#include <vector>

namespace uiShotTest
{

// Distinct colours in the image: a blank or one-colour grab has few.
inline int nrColours( const QImage& img )
{
    std::vector<QRgb> seen;
    for ( int y=0; y<img.height(); y+=2 )
	for ( int x=0; x<img.width(); x+=2 )
	{
	    const QRgb c = img.pixel( x, y );
	    if ( std::find(seen.begin(),seen.end(),c) == seen.end() )
		seen.push_back( c );
	    if ( seen.size() > 50 ) return int(seen.size());
	}
    return int( seen.size() );
}

/* Renders every registered provider (and the main window) into a new
   temporary folder, then checks the PNG of each name given (written, at
   least minw x minh pixels, more than a few colours) and keeps it below the
   build tree's "screenshots" folder for a look. */
inline void renderAndKeep( const BufferStringSet& shots, int minw, int minh )
{
    const BufferStringSet names = uiScreenshots::names();
    for ( const auto& nm : shots )
	EXPECT_TRUE( names.isPresent(nm) ) << nm.buf() << " is not registered";

    const BufferString tmpdir = File::makeTempDir( "uishots" );
    BufferStringSet written;
    BufferString err;
    uiScreenshots::renderAll( tmpdir, written, err );

    const BufferString outdir = FilePath( ORV_BINARY_DIR, "screenshots" ).fullPath();
    File::createDir( outdir );
    for ( const auto& nm : shots )
    {
	const BufferString png( nm, ".png" );
	const BufferString src = FilePath( tmpdir.buf(), png.buf() ).fullPath();
	ASSERT_TRUE( written.isPresent(src) ) << nm.buf() << ": " << err.buf();
	QImage img;
	ASSERT_TRUE( img.load(QString::fromUtf8(src.buf())) ) << src.buf();
	EXPECT_GT( img.width(), minw ) << nm.buf();
	EXPECT_GT( img.height(), minh ) << nm.buf();
	EXPECT_GT( nrColours(img), 10 ) << nm.buf();
	const BufferString dest = FilePath( outdir.buf(), png.buf() ).fullPath();
	File::remove( dest );
	EXPECT_TRUE( img.save(QString::fromUtf8(dest.buf()),"PNG") ) << dest.buf();
    }
    File::removeDir( tmpdir );
}

/* What a reader sees wrong in a table as shown (grab its window first):
   outside the name columns a cell holding a plain number that is not
   right-aligned; any other text not left-aligned (names like "1001" too);
   an empty strip right of the last column. Empty when none. */
inline std::string tableLayoutFaults( uiTable& tbl,
				      const std::vector<int>& namecols )
{
    auto* tw = qobject_cast<QTableWidget*>( tbl.getWidget() );
    if ( !tw ) return "no table view";
    static const QRegularExpression numre(
	    "^[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?$" );
    std::string faults;
    int nrnum = 0;
    for ( int r=0; r<tw->rowCount(); r++ )
	for ( int c=0; c<tw->columnCount(); c++ )
	{
	    const QTableWidgetItem* it = tw->item( r, c );
	    if ( !it || it->text().isEmpty() ) continue;
	    const bool isnum = numre.match( it->text() ).hasMatch()
		&& std::find(namecols.begin(),namecols.end(),c) == namecols.end();
	    nrnum += isnum;
	    const int hal = it->textAlignment() & Qt::AlignHorizontal_Mask;
	    const bool ok = isnum ? hal == Qt::AlignRight
				  : hal == Qt::AlignLeft || hal == 0;
	    if ( !ok )
		faults += "cell " + std::to_string(r) + "," + std::to_string(c)
			+ " '" + it->text().toStdString() + "' aligned "
			+ std::to_string(hal) + "; ";
	}
    if ( !nrnum ) faults += "no number shown; ";
    const QHeaderView* hh = tw->horizontalHeader();
    int colswidth = 0;
    for ( int c=0; c<tw->columnCount(); c++ )
	colswidth += hh->sectionSize( c );
    const int vpw = tw->viewport()->width();
    if ( colswidth < vpw )
	faults += "empty strip of " + std::to_string(vpw-colswidth)
		+ " px after the last column; ";
    return faults;
}

} // namespace uiShotTest
