/*
 * Builds and fills the table of mistie corrections and asks for the names of correction files. A
 * caller runs setup() for the columns, then fill() for a whole data set or setRow() for a single
 * row; the column order in setup() and the column numbers in setRow() must stay in step. No state
 * is kept here: table and data are passed in by the caller.
 */
#include "uimistiecorrtable.h"

#include "mistiecorrectiondata.h"

#include "filepath.h"
#include "ioman.h"
#include "survinfo.h"
#include "uifiledlg.h"
#include "uitable.h"

void MistieCorrTable::setup( uiTable& tbl )
{
    BufferStringSet lbls;
    lbls.add( "Line/Dataset" );
    lbls.add( BufferString("Z Shift (",SI().zDomain().unitStr(false),")") );
    lbls.add( "Phase Rotation (deg)" );
    lbls.add( "Amplitude Scalar" );
    tbl.setNrCols( lbls.size() );
    tbl.setColumnLabels( lbls );
    tbl.showGrid( true );
    tbl.setLeftHeaderHidden( true );
    // Wide enough for the four headers.
    tbl.setPrefWidthInChar( 80 );
    tbl.setPrefHeightInRows( 50 );
    tbl.setColumnResizeMode( uiTable::ResizeToContents );
}


void MistieCorrTable::setRow( uiTable& tbl, int row, const char* nm,
			      float zcor, float phasecor, float ampcor )
{
    tbl.setText( RowCol(row,0), nm );
    tbl.setValue( RowCol(row,1), zcor, 2 );
    tbl.setValue( RowCol(row,2), phasecor, 2 );
    tbl.setValue( RowCol(row,3), ampcor, 2 );
}


void MistieCorrTable::fill( uiTable& tbl, const MistieCorrectionData& cor )
{
    tbl.clearTable();
    // The rows must exist before setRow() writes to them; without corrections the table ends up
    // with none.
    tbl.setNrRows( cor.size() );
    for ( int idx=0; idx<cor.size(); idx++ )
	setRow( tbl, idx, cor.getDataName(idx), cor.getZCor(idx),
		cor.getPhaseCor(idx), cor.getAmpCor(idx) );
}


BufferString MistieCorrTable::miscDir()
{
    return FilePath( IOM().surveyDir().buf(),
		     MistieCorrectionData::defDirStr() ).fullPath();
}


BufferString MistieCorrTable::askFileName( uiParent* p, bool forread )
{
    uiFileDialog dlg( p, forread, nullptr, MistieCorrectionData::filtStr(),
		      uiString(forread ? "Load Mistie Corrections"
				       : "Save Mistie Corrections") );
    dlg.setDirectory( miscDir() );
    // Only a save can involve a newly typed name, so only then is an extension supplied.
    if ( !forread )
	dlg.setDefaultExtension( MistieCorrectionData::extStr() );
    if ( !dlg.go() )
	return BufferString();
    return dlg.fileName();
}
