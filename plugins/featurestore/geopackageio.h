#pragma once
// Writes OGC GeoPackage databases: metadata tables, spatial reference
// systems, feature tables with a spatial index, and point, line string and
// polygon features with their attribute values.

#include "featurestoreexp.h"

#include <sqlite3.h>

#include <string>
#include <vector>


/*!\brief One SQLite connection to a GeoPackage, with the libgpkg extension
  loaded into it.

  Failures are reported through the bool results and errorMsg(); isOK() holds
  exactly when the error text is empty. The object owns the connection.
  Statements from makeGeomStatement() belong to the caller, who finalizes them
  before the object goes.

  The raw-SQL helpers (sqlExecute, sqlQueryInt, sqlQueryText) take program
  text only; names from outside reach SQL solely through the quoting members.
*/

class mExpFeatureStore GeopackageIO
{
public:
			GeopackageIO(const char* filename,bool append);
			~GeopackageIO();
			GeopackageIO(const GeopackageIO&) = delete;
    GeopackageIO&	operator=(const GeopackageIO&) = delete;

    bool		addGeomLayer(const char* geomtype,const char* table,
				     const char* srsid,
				     const std::vector<std::string>& names,
				     const std::vector<std::string>& defs);
    bool		addGeomLayer(const char* geomtype,const char* table,
				     int srsid,
				     const std::vector<std::string>& names,
				     const std::vector<std::string>& defs);
    bool		addSRS(const char* name,const char* id,const char* org,
			       const char* orgid,const char* definition,
			       const char* description);
    bool		addSRS(const char* name,int id,const char* org,
			       int orgid,const char* definition,
			       const char* description);
    bool		makeGeomStatement(sqlite3_stmt**,const char* table,
				const char* srsid,
				const std::vector<std::string>& names);
    bool		makeGeomStatement(sqlite3_stmt**,const char* table,
				int srsid,
				const std::vector<std::string>& names);

    bool		startTransaction(const char* name=nullptr);
    bool		commitTransaction(const char* name=nullptr);
    bool		rollbackTransaction(const char* name=nullptr);

    bool		hasLayer(const char* table);
    bool		hasSRS(const char* id);
    bool		hasSRS(int id);

    sqlite3*		dbHandle() const	{ return db_; }
    const char*		errorMsg() const	{ return errmsg_.c_str(); }
    bool		isOK() const		{ return errmsg_.empty(); }

			// Feature inserts; the values bind from parameter 2 on
    template <class... Ts>
    bool		addGeometry(sqlite3_stmt*,const std::string& wkb,
				    const Ts&... values);
    template <class... Ts>
    bool		addPoint(sqlite3_stmt*,double x,double y,
				 const Ts&... values);
    template <class... Ts>
    bool		addLineString(sqlite3_stmt*,
				      const std::vector<double>& coords,
				      const Ts&... values);
    template <class... Ts>
    bool		addPolygon(sqlite3_stmt*,
				   const std::vector<std::vector<double>>& rings,
				   const Ts&... values);

    static bool		isGeopackage(const char* filename,std::string& err);
    static bool		isLockedByOther(const char* filename,
					std::string& err);
			/*!< An existing database file that another process
			     holds in a transaction after lockWaitMs(); err then
			     says so. */
    static bool		hasTables(sqlite3*,const std::vector<std::string>&,
				  std::string& err);
    static std::vector<std::string> getTableNames(sqlite3*,std::string& err);
    static int		getPragmaInt(sqlite3*,const char* pragma,
				     std::string& err);
    static std::vector<int> sqlQueryInt(sqlite3*,const char* sql,int col,
					std::string& err);
    static std::vector<std::string> sqlQueryText(sqlite3*,const char* sql,
					int col,std::string& err);
    static bool		sqlExecute(sqlite3*,const char* sql,std::string& err);
    static const char*	gpkg_ext()		{ return "gpkg"; }

			/*!Takes the first absolute path to a regular file and
			   keeps it; relative paths and later changes are
			   refused (reported on stderr). */
    static void		setGPKGlib_location(const char* path);
    static int		lockWaitMs()		{ return 10000; }

protected:

    sqlite3*		db_		= nullptr;
    std::string		filename_;
    bool		append_		= false;
    std::string		errmsg_;

    static std::string	gpkglibloc_;

    /* Layers made here are filled in bulk inside a transaction: while it
       runs their index does not follow each insert (an R*-tree descent and
       three shadow writes per row); at its commit the new rows go into the
       index in one statement, or, for a layer filled from empty, the index
       is packed anew from all rows. Nothing outside the transaction ever
       sees a layer without its index. */
    struct BulkLayer
    {
	std::string	table_;
	std::string	triggersql_;	// the insert trigger, while dropped
	sqlite3_int64	lastrowid_	= 0;	// before the transaction
    };
    /* Another process's lock on the file is waited for, each time at most
       lockWaitMs(); once a wait has run out none is waited for again, so
       a file held for long fails at once after the first wait. */
    struct LockWait
    {
	long long	startms_	= 0;
	bool		expired_	= false;
    };
    LockWait		lockwait_;
    static int		lockBusyHandler(void*,int nrcalls);
    static std::string	lockedMessage(const std::string& filename,
				      const char* when);
    void		waitForLocks(sqlite3*);
    bool		isLockedError(int sqliteres,const char* when);
    bool		quickCheck(sqlite3*);

    std::vector<std::string> madelayers_;
    std::vector<BulkLayer> bulk_;
    std::vector<std::string> savepoints_;	// open, outermost first
    bool		inbegin_	= false;
    bool		suspendIndexes();
    bool		catchUpIndexes();

    bool		sqlExecute(const char* sql);
    bool		open(const char* filename,bool append);
    void		close();
    bool		createStdTables();
    bool		makeGeomTable(const char* table,const char* srsid,
				      const char* geomtype,
				      const std::vector<std::string>& names,
				      const std::vector<std::string>& defs);
    bool		checkFieldInfo(const std::vector<std::string>& names,
				       const std::vector<std::string>& defs);

    std::string		getPointWKB(double x,double y);
    std::string		getLineStringWKB(const std::vector<double>&);
    std::string		getPolygonWKB(const std::vector<std::vector<double>>&);

    void		bind_value(sqlite3_stmt*,int idx,const std::string&);
    void		bind_value(sqlite3_stmt*,int idx,int);
    void		bind_value(sqlite3_stmt*,int idx,float);
    void		bind_value(sqlite3_stmt*,int idx,double);
    void		bind_value(sqlite3_stmt*,int idx,const char*);
    void		bind_values(sqlite3_stmt*,int)	{}
    template <class T,class... Ts>
    void		bind_values(sqlite3_stmt* stmt,int idx,const T& val,
				    const Ts&... rest)
			{
			    bind_value( stmt, idx, val );
			    bind_values( stmt, idx+1, rest... );
			}

			//! Binds and steps; sets the error text on failure
    template <class... Ts>
    void		insertGeometry(sqlite3_stmt*,const std::string& wkb,
				       const Ts&... values);
    void		finishInsert(sqlite3_stmt*,int steprc);
    void		addPrefix(const char* prefix);

    static sqlite3*	doOpen(const char* filename,int flags,
			       std::string& err);
};


template <class... Ts> inline
void GeopackageIO::insertGeometry( sqlite3_stmt* stmt, const std::string& wkb,
				   const Ts&... values )
{
    sqlite3_reset( stmt );
    // Static binding: the bytes outlive the step, and finishInsert clears
    // the bindings so that no pointer to them stays behind.
    sqlite3_bind_blob64( stmt, 1, wkb.data(), wkb.size(), SQLITE_STATIC );
    bind_values( stmt, 2, values... );
    finishInsert( stmt, sqlite3_step(stmt) );
}


template <class... Ts> inline
bool GeopackageIO::addGeometry( sqlite3_stmt* stmt, const std::string& wkb,
				const Ts&... values )
{
    errmsg_.clear();
    insertGeometry( stmt, wkb, values... );
    return isOK();
}


template <class... Ts> inline
bool GeopackageIO::addPoint( sqlite3_stmt* stmt, double x, double y,
			     const Ts&... values )
{
    errmsg_.clear();
    const std::string wkb = getPointWKB( x, y );
    if ( isOK() )
	insertGeometry( stmt, wkb, values... );
    if ( !isOK() )
	addPrefix( "addPoint: " );
    return isOK();
}


template <class... Ts> inline
bool GeopackageIO::addLineString( sqlite3_stmt* stmt,
				  const std::vector<double>& coords,
				  const Ts&... values )
{
    errmsg_.clear();
    const std::string wkb = getLineStringWKB( coords );
    if ( !isOK() || !addGeometry(stmt,wkb,values...) )
	addPrefix( "addLineString: " );
    return isOK();
}


template <class... Ts> inline
bool GeopackageIO::addPolygon( sqlite3_stmt* stmt,
			       const std::vector<std::vector<double>>& rings,
			       const Ts&... values )
{
    errmsg_.clear();
    const std::string wkb = getPolygonWKB( rings );
    if ( !isOK() || !addGeometry(stmt,wkb,values...) )
	addPrefix( "addPolygon: " );
    return isOK();
}
