#pragma once
// Checks of the PNGs that the screenshot registry renders, for the tests of
// the windows that register themselves.
#include "uiscreenshots.h"
#include "bufstringset.h"
#include "file.h"
#include "filepath.h"
#include "gtest/gtest.h"
#include <QImage>
#include <algorithm>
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

} // namespace uiShotTest
