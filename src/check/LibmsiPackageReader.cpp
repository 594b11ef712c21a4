// Packages read on Linux with libmsi, the library of msitools.
#include <libmsi.h>

#include "PackageReader.h"

namespace {

// Owner of one GObject reference (databases, queries, records, streams).
template <class T>
class GOwned {
 public:
  // Takes over the caller's reference without adding one; null is allowed and then nothing is
  // released.
  explicit GOwned(T* object = nullptr) : object_(object) {}
  ~GOwned() {
    if (object_) g_object_unref(object_);
  }
  // A copy would release the same reference a second time.
  GOwned(const GOwned&) = delete;
  GOwned& operator=(const GOwned&) = delete;
  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_;
};

// Holds the error that a GLib-style call may report and frees it at the end of the scope. Such
// calls expect the error pointer to be null on entry, so each call gets an owner of its own.
class GErrorOwner {
 public:
  ~GErrorOwner() {
    if (error_) g_error_free(error_);
  }
  GError** out() { return &error_; }
  std::string Message() const { return error_ && error_->message ? error_->message : "unknown error"; }

 private:
  GError* error_ = nullptr;
};

std::string FieldText(LibmsiRecord* record, guint field) {
  // Has to come before the text is fetched: below, a missing text is taken to mean an integer, and
  // a null field would turn into a number.
  if (libmsi_record_is_null(record, field)) return std::string();
  gchar* text = libmsi_record_get_string(record, field);
  if (!text) return std::to_string(libmsi_record_get_int(record, field));  // an integer column
  std::string value(text);
  // The text handed out belongs to the caller, so it is freed once copied.
  g_free(text);
  return value;
}

class LibmsiPackageReader final : public PackageReader {
 public:
  // The reader owns the database from here on and releases it when destroyed.
  explicit LibmsiPackageReader(LibmsiDatabase* database) : database_(database) {}

  bool ReadTable(const char* table, const std::vector<const char*>& columns, std::vector<Row>& rows) override {
    // Callers may reuse one vector for several tables; clearing first means that a failed query
    // leaves no rows of the table before.
    rows.clear();
    GErrorOwner error;
    GOwned<LibmsiQuery> query(libmsi_query_new(database_.get(), SelectQuery(table, columns).c_str(), error.out()));
    if (!query) return false;
    GErrorOwner executeError;
    if (!libmsi_query_execute(query.get(), nullptr, executeError.out())) return false;
    for (;;) {
      GErrorOwner fetchError;
      GOwned<LibmsiRecord> record(libmsi_query_fetch(query.get(), fetchError.out()));
      if (!record) break;
      Row row;
      // Record fields count from 1, so column 0 of the request is field 1 and lands in row[0].
      for (guint i = 1; i <= columns.size(); ++i) row.push_back(FieldText(record.get(), i));
      rows.push_back(std::move(row));
    }
    return true;
  }

  bool ReadBinary(const std::string& name, std::string& bytes) override {
    bytes.clear();
    GErrorOwner error;
    GOwned<LibmsiQuery> query(
        libmsi_query_new(database_.get(), "SELECT `Data` FROM `Binary` WHERE `Name` = ?", error.out()));
    if (!query) return false;
    // The row name goes in as a parameter, never into the query text.
    GOwned<LibmsiRecord> parameters(libmsi_record_new(1));
    if (!libmsi_record_set_string(parameters.get(), 1, name.c_str())) return false;
    GErrorOwner executeError;
    if (!libmsi_query_execute(query.get(), parameters.get(), executeError.out())) return false;
    GErrorOwner fetchError;
    GOwned<LibmsiRecord> record(libmsi_query_fetch(query.get(), fetchError.out()));
    if (!record) return false;
    if (libmsi_record_is_null(record.get(), 1)) return true;  // an empty stream
    GOwned<GInputStream> stream(libmsi_record_get_stream(record.get(), 1));
    if (!stream) return false;
    char chunk[16384];
    for (;;) {
      GErrorOwner readError;
      gssize count = g_input_stream_read(stream.get(), chunk, sizeof chunk, nullptr, readError.out());
      if (count < 0) return false;
      if (count == 0) break;
      bytes.append(chunk, static_cast<std::size_t>(count));
    }
    return true;
  }

  bool ReadPlatform(std::string& text) override {
    GErrorOwner error;
    GOwned<LibmsiSummaryInfo> summary(libmsi_summary_info_new(database_.get(), 0, error.out()));
    if (!summary) return false;
    GErrorOwner readError;
    const gchar* value = libmsi_summary_info_get_string(summary.get(), LIBMSI_PROPERTY_TEMPLATE, readError.out());
    text = value ? value : "";
    return value != nullptr;
  }

 private:
  GOwned<LibmsiDatabase> database_;
};

}  // namespace

std::unique_ptr<PackageReader> OpenPackage(const std::string& path, std::string& error) {
  GErrorOwner openError;
  LibmsiDatabase* database = libmsi_database_new(path.c_str(), LIBMSI_DB_FLAGS_READONLY, nullptr, openError.out());
  if (!database) {
    error = openError.Message();
    return nullptr;
  }
  return std::make_unique<LibmsiPackageReader>(database);
}
