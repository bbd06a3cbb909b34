/*
 * Declares a table whose contents live in plain members, apart from the widget that shows them.
 * Setters change the members and call viewChanged(), and syncView() writes the whole state to the
 * widget. Setting a text or value from code is silent, while editCell() triggers valueChanged and
 * selectRow() triggers selectionChanged.
 */
#pragma once
// Tables of texts (and cell groups).

#include "uigroup.h"
#include "color.h"
#include "posidxpair.h"


// Positions count from 0. One outside the table reads as an empty text or an undefined number, and
// setting a text there does nothing.
class mExpUi uiTable : public uiObject
{
public:
    // Resize mode 3: rows and columns follow their contents.
    enum ResizeMode	{ Interactive=0, Stretch=1, Fixed=2, ResizeToContents=3 };
    class Setup
    {
    public:
			// A column count below 1 is raised to 1 by the table's constructor.
			Setup( int nrrows=0, int nrcols=1 )
			    : nrrows_(nrrows), nrcols_(nrcols)	{}
	Setup&		rowdesc( const char* d ) { rowdesc_ = d; return *this; }
	Setup&		coldesc( const char* d ) { coldesc_ = d; return *this; }
	Setup&		rowgrow( bool y )	{ rowgrow_ = y; return *this; }
	Setup&		selmode( int m )	{ selmode_ = m; return *this; }
	Setup&		manualresize( bool y )	{ manualresize_ = y; return *this; }
	int		nrrows_, nrcols_;
	BufferString	rowdesc_, coldesc_;
	bool		rowgrow_ = false;
	int		selmode_ = 0;
	bool		manualresize_ = false;
    };
			uiTable(uiParent*,const Setup&,const char* nm);
			~uiTable();

    int			nrRows() const		{ return nrrows_; }
    int			nrCols() const		{ return nrcols_; }
    void		setNrRows(int);
    void		setNrCols(int);
    void		insertRows(int row,int nr);
    void		removeRow(int row);
    // Empties all cells and cell groups (notifications stay quiet).
    void		clearTable();
    void		setColumnLabels(const BufferStringSet&);
    void		setColumnLabel(int col,const uiString&);
    const BufferStringSet& columnLabels() const	{ return collbls_; }
    void		setRowLabel(int row,const uiString&);

    const char*		text(const RowCol&) const;
    void		setText(const RowCol&,const char*);
    // Undefined for a non-number.
    float		getFValue(const RowCol&) const;
    double		getDValue(const RowCol&) const;
    int			getIntValue(const RowCol&) const;
    void		setValue(const RowCol&,float,int nrdec=-1);
    void		setValue(const RowCol&,double,int nrdec=-1);
    void		setValue(const RowCol&,int);
    // Takes the group.
    void		setCellGroup(const RowCol&,uiGroup*);
    // The table keeps ownership; null for a cell without a group or outside the table.
    uiGroup*		getCellGroup(const RowCol&) const;

    void		setTableReadOnly( bool yn )	{ readonly_ = yn; viewChanged(); }
    void		setColumnReadOnly(int col,bool);
    bool		isCellReadOnly(const RowCol&) const;
    void		showGrid( bool yn )	{ grid_ = yn; viewChanged(); }
    void		setLeftHeaderHidden( bool yn )	{ lefthdrhidden_ = yn; viewChanged(); }
    void		setTopHeaderHidden( bool yn )	{ tophdrhidden_ = yn; viewChanged(); }
    void		showFrame( bool yn )	{ frame_ = yn; viewChanged(); }
    void		setBackgroundColor( const OD::Color& c ) { bgcol_ = c; viewChanged(); }
    void		setPrefHeightInRows( int n )	{ prefrows_ = n; viewChanged(); }
    void		setColumnResizeMode( int m )	{ colresize_ = m; viewChanged(); }
    void		setRowResizeMode( int m )	{ rowresize_ = m; viewChanged(); }
    void		setColumnStretchable( int, bool yn ) { stretch_ = yn; viewChanged(); }

    int			currentRow() const	{ return currow_; }
    void		selectRow(int);
    // As a user's edit of a cell.
    void		editCell(const RowCol&,const char*);

    Notifier<uiTable>	valueChanged;
    Notifier<uiTable>	rowClicked;
    Notifier<uiTable>	selectionChanged;
    // The cell of the latest editCell() that changed a text. A click or selection does not update
    // it, so handlers of those should use currentRow().
    const RowCol&	notifiedCell() const	{ return notifcell_; }

protected:
    struct Cell
    {
	BufferString	txt_;
	// Set as a number, or typed as one: shown right-aligned.
	bool		isnum_ = false;
    };
    int			nrrows_, nrcols_;
    // Both this and groups_ hold nrrows_ rows of nrcols_ entries. validCell() checks against the
    // counts alone, so counts and vectors must change together.
    std::vector<std::vector<Cell>> cells_;
    // Owned pointers, null where a cell has no group; delete one before dropping or overwriting
    // it.
    std::vector<std::vector<uiGroup*>> groups_;
    // May be shorter or longer than nrcols_; syncView() shows an empty header where a label is
    // missing.
    BufferStringSet	collbls_;
    BufferStringSet	rowlbls_;
    std::vector<bool>	colro_;
    bool		readonly_ = false;
    bool		grid_ = true;
    bool		lefthdrhidden_ = false;
    bool		tophdrhidden_ = false;
    bool		frame_ = true;
    OD::Color		bgcol_ = OD::Color::NoColor();
    // Zero or less means no preferred height.
    int			prefrows_ = -1;
    int			colresize_ = 0, rowresize_ = 0;
    bool		stretch_ = false;
    // Is -1 when no row is current.
    int			currow_ = -1;
    RowCol		notifcell_;

    void		resize();
    void		setCell(const RowCol&,const char*,bool isnum);
    bool		validCell( const RowCol& rc ) const
			{ return rc.row()>=0 && rc.row()<nrrows_
			      && rc.col()>=0 && rc.col()<nrcols_; }
    QWidget*		createView(QWidget*) override;
    void		syncView() override;
    // True for each child, as syncView() puts the groups' widgets into their cells itself.
    bool		placesChildItself(const uiBaseObject*) const override
			{ return true; }
};
