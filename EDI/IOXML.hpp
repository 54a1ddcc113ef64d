// EDI/IOXML.hpp — the XML back end: writes a whole EDI file as one XML
// document (saved through a temporary file renamed over the old one) and
// reads it back in 8192-byte blocks through expat, trusting nothing in it.
// Thread contract: main-thread only.
#pragma once
#include <expat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "EDI/IOGeneric.hpp"
#include "EDI/MultiIterator.hpp"
#include "EDI/xml_encoding.hpp"

namespace EDI {

class MultiArray;

// The EDI namespace URI written as xmlns and in xsi:schemaLocation.
extern const char* const edi_namespace_uri;

class IOXML final : public IOGeneric {
 public:
  IOXML() = default;
  explicit IOXML(const std::string& name) : IOGeneric(name) {}
  ~IOXML() override;

  std::unique_ptr<IOGeneric> clone() const override { return std::make_unique<IOXML>(); }
  // Binds to the file: 0 when it exists, or when it is missing and may be
  // written (it appears on disk when saved); -2 otherwise.
  int open(File* file) override;
  void close() override;
  const char* get_error_msg(int code) override;
  int load_desc(File& f, const std::string& name) override;
  int load_desc(Folder& f, const std::string& name) override;
  int load_desc(Variable& v, const std::string& name) override;
  int save_desc(File& f, const std::string& name) override;
  int save_desc(Folder& f, const std::string& name) override;
  int save_desc(Variable& v, const std::string& name) override;
  int load_data(File& f, const std::string& name) override;
  int load_data(Folder& f, const std::string& name) override;
  int load_data(Variable& v, const std::string& name) override;
  int save_data(File& f, const std::string& name) override;
  int save_data(Folder& f, const std::string& name) override;
  int save_data(Variable& v, const std::string& name) override;
  int save_desc(Component& c, Variable& v) override;
  int load_desc(Component& c, Variable& v);
  int load_data(Component& c, Variable& v);
  int save_data(Component& c, Variable& v);

  static IOGeneric* init();  // the "XML" prototype, made once

  // Markup escapes, the carriage return as a character reference, and '%',
  // the byte 0, other controls and bytes that are no UTF-8 XML character as
  // '%' and two hex digits (source nullptr: the target itself); unescape
  // decodes every '%' and two hex digits.
  static void escape(std::string& target, const std::string* source);
  static void unescape(std::string& target, const std::string* source);
  static bool is_bigdata(MultiArray& array);

  enum Context {
    None, Document, Root, Header, Stamps, StampText, UserText, Line, Origin, Tool, ToolName,
    ToolVersion, Project, User, UserName, Affiliation, Declarations, FolderBody, VariableBody,
    VariableSizes, VariableDomain, VariableStructure, VariableAttribute, ComponentBody,
    ComponentSizes, ComponentStructure, ComponentValue, DataSection, VariableData, ComponentData,
    ComponentDataValue, AppData, AppText
  };

 private:
  enum Mode { Descriptions, DataMode, AppMode };
  enum Event { StartTag, TextEvent, EndTag };
  enum Kind { KFile, KFolder, KVariable, KComponent };
  struct Level {
    Context ctx;
    Kind kind;
    void* entry;
  };

  int private_save_data(Component& c, Variable& v, bool big);
  int private_load_data(Component& c);
  int private_init_component(Component& c);
  void parse_attr();
  int create_folder_entry(const std::string& element, const XML_Char** attributes);
  void set_handler(Context context);
  static void XMLCALL tag_start(void* user, const XML_Char* name, const XML_Char** atts);
  static void XMLCALL tag_chars(void* user, const XML_Char* s, int len);
  static void XMLCALL tag_end(void* user, const XML_Char* name);
  static void XMLCALL entity_decl(void* user, const XML_Char*, int, const XML_Char*, int,
                                  const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*);
  void dispatch();
  int desc_event(File& f, const std::string& element);
  void fail(int kind);
  void fail_with(int kind, const std::string& what, const std::string& variable);
  // The name of the variable being read; "" outside a variable.
  std::string current_variable_name() const;
  static void XMLCALL xml_decl(void* user, const XML_Char* version, const XML_Char* encoding, int standalone);
  static int XMLCALL unknown_encoding(void* user, const XML_Char* name, XML_Encoding* info);
  // After a parse error: a declared encoding the parser does not read, or a
  // byte that is no text of the document's encoding, becomes the reason.
  void explain_parse_error();
  // The encoding the parser reads the open file in, from its first bytes (the
  // file is left at its start); nullptr: the parser's own choice (16-bit files).
  const char* choose_encoding();
  // Follows the bytes of a block before the parser sees them: a run of digits
  // longer than the longest number is refused as it arrives (the parser would
  // look at a token that long again with every block). false after the refusal.
  bool watch_block(const char* bytes, std::size_t n);
  // Every valued component of the declared variables got its values; false after the refusal.
  bool check_values_given();
  void pop();
  bool parse_sizes(std::vector<std::uint64_t>& out);
  bool charge(std::uint64_t elements);

  // Writer.
  bool begin_save();
  void abort_save();
  int finish_save();
  void flush_out(bool force);
  void write_folder(Folder& f, const std::string& name, std::uint64_t id);
  void put_attr(const char* name, const std::string& value);
  void put_escaped(const std::string& s);

  std::FILE* in_ = nullptr;
  std::uint64_t file_bytes_ = 0;
  XML_Parser parser_ = nullptr;
  bool parsing_ = false;

  std::vector<Level> stack_;
  Mode mode_ = Descriptions;
  Context state_ = None, next_ = None;
  int error_kind_ = 0;
  Event event_ = StartTag;
  std::string element_;
  const XML_Char** atts_ = nullptr;
  std::string buffer_;
  std::string a_name_, a_unit_, a_association_, a_reference_, a_class_, a_type_;
  std::uint64_t a_id_ = 0;
  bool a_has_id_ = false, a_id_ok_ = true;
  std::vector<std::size_t> counters_;
  std::size_t domain_counter_ = 0;
  Variable* current_variable_ = nullptr;
  // Declared variables with their names, and the components whose values were read.
  std::vector<std::pair<Variable*, std::string>> declared_;
  std::unordered_set<const void*> valued_;  // components and variables
  std::string detail_;       // what was wrong, for get_error_msg
  std::size_t digit_run_ = 0;
  bool in_tag_ = false;
  std::string tag_head_;     // the start of the current tag (bounded)
  std::string last_variable_;
  std::string encoding_;     // the document's declared encoding
  Charset charset_ = Charset::utf8;  // what the reader reads it as
  bool parser_chooses_ = false;      // a 16-bit file: the parser reads the declaration
  std::unique_ptr<MultiIterator> value_it_;
  std::string* app_target_ = nullptr;
  std::uint64_t budget_ = 0;

  int out_fd_ = -1;
  std::string temp_name_;
  std::string out_;
  int write_errno_ = 0;
  std::string create_reason_;  // why the temporary file could not be made ("" none)
  std::string message_;
};

}  // namespace EDI
