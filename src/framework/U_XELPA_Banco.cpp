/*
 * Holds the module's database access: lookups by key, statements run with named values, queries
 * built for screens, and short questions about the user, company, permissions and audit. The short
 * routines build a query, bind its parameters, open it and copy the answer out before the query is
 * released; the opening and building functions hand the query itself to the caller. The general
 * statement functions pass through consulta and defineParametros, so a parameter without a value
 * raises before anything is sent. AuditoriaHabilitada is the one piece of shared state and only
 * affects GravaLogAuditoria.
 */
#include "framework/U_XELPA_Banco.h"

#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/SqlName.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace xelpa {

// Starts off, so GravaLogAuditoria writes nothing until other code sets it, whatever the
// configuration table says.
bool AuditoriaHabilitada = false;

namespace {

// A query of its own on the shared database, released when the routine ends.
std::unique_ptr<db::Query> novaConsulta(const QStringList& lines) {
    auto q = std::make_unique<db::Query>();
    q->SetFetchBlockSize(0);
    for (const QString& l : lines)
        q->SQL().Add(l);
    return q;
}

std::unique_ptr<db::Query> novaConsulta(std::initializer_list<const char*> lines) {
    QStringList texts;
    for (const char* l : lines)
        texts << QString::fromUtf8(l);
    return novaConsulta(texts);
}

// The lookup of BuscaCampo and BuscaRegistro: the select list of the row whose key equals :1,
// with the caller's filter as one more line and the filter's own parameters bound.
std::unique_ptr<db::Query> consultaPorChave(const QString& table, const QString& fields,
                                            const QString& keyField, const QString& filter,
                                            const QVariantMap& filterValues) {
    using db::CheckSqlName;
    using db::SqlNameKind;
    // Table and column names cannot be bound as parameters, so they become part of the text and
    // each passes CheckSqlName with the kind that fits its place. The key value is left as :1 for
    // the caller to bind.
    auto q = novaConsulta(QStringList{
        QStringLiteral("SELECT ") + CheckSqlName(fields, SqlNameKind::Columns) + QStringLiteral(" FROM ") +
        CheckSqlName(table, SqlNameKind::Tables) + QStringLiteral(" WHERE ") +
        CheckSqlName(keyField, SqlNameKind::Qualified) + QStringLiteral(" = :1")});
    // The parentheses keep an OR inside the filter from widening the search: "A = 1 OR B = 2"
    // gives key = :1 AND (A = 1 OR B = 2), so a row with another key never matches.
    if (!filter.isEmpty())
        q->SQL().Add(QStringLiteral("AND (") + filter + QLatin1Char(')'));
    // The name "1" is reserved for the key. A filter value under that name would be overwritten
    // when the caller binds the key, so it raises instead.
    for (auto it = filterValues.cbegin(); it != filterValues.cend(); ++it) {
        if (it.key() == QLatin1String("1"))
            throw core::Exception(QStringLiteral("O parâmetro :1 é a chave da busca, não do filtro."));
        q->ParamByName(it.key()).SetValue(it.value());
    }
    return q;
}

QVariant primeiroValor(db::Query& q) {
    // Without a row the answer is an invalid QVariant; with several rows only the first column of
    // the first one counts.
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).AsVariant();
}

} // namespace

// Maps a field type to a parameter type and falls back to the caller's choice when the mapping
// yields Unknown.
db::ParamType TipoParametroDoCampo(db::FieldType t, db::ParamType desconhecido) {
    const db::ParamType tipo = db::ParamTypeOfField(t);
    return tipo == db::ParamType::Unknown ? desconhecido : tipo;
}

QVariant BuscaCampo(const QString& table, const QString& field, const QString& keyField,
                    const QString& filter, const QVariant& keyValue) {
    return BuscaCampo(table, field, keyField, filter, {}, keyValue);
}

QVariant BuscaCampo(const QString& table, const QString& field, const QString& keyField,
                    const QString& filter, const QVariantMap& filterValues, const QVariant& keyValue) {
    auto q = consultaPorChave(table, field, keyField, filter, filterValues);
    // The key is bound in its text form here, while BuscaRegistro binds the variant itself.
    q->ParamByName(QStringLiteral("1")).SetAsString(db::VariantToText(keyValue));
    return primeiroValor(*q);
}

std::unique_ptr<db::Params> BuscaRegistro(const QString& table, const QString& fields,
                                          const QString& keyField, const QString& filter,
                                          const QVariant& keyValue) {
    return BuscaRegistro(table, fields, keyField, filter, {}, keyValue);
}

std::unique_ptr<db::Params> BuscaRegistro(const QString& table, const QString& fields,
                                          const QString& keyField, const QString& filter,
                                          const QVariantMap& filterValues, const QVariant& keyValue) {
    auto q = consultaPorChave(table, fields, keyField, filter, filterValues);
    q->ParamByName(QStringLiteral("1")).SetValue(keyValue);
    q->Open();
    // A null pointer is the sign for no row, so callers must test it before reading a field.
    if (q->IsEmpty())
        return nullptr;
    // The values go into a set of parameters named after the fields, which outlives the query and
    // belongs to the caller. Only the row the query stands on after opening, the first, is copied.
    auto out = std::make_unique<db::Params>();
    for (int i = 0; i < q->FieldCount(); ++i) {
        const db::Field& f = q->Fields(i);
        db::Param& p = out->CreateParam(TipoParametroDoCampo(f.DataType(), db::ParamType::String),
                                        f.FieldName(), db::ParamDirection::InputOutput);
        p.SetAsString(f.AsString());
        // The type is set again after the text value, so the parameter ends with the type of its
        // field.
        p.SetDataType(TipoParametroDoCampo(f.DataType(), db::ParamType::String));
    }
    return out;
}

QVariant BuscaConfig(const QString& column) {
    // The column is looked up by its own text in the result, so only a plain column name works.
    auto q = novaConsulta(QStringList{QStringLiteral("SELECT ") +
                                      db::CheckSqlName(column, db::SqlNameKind::Plain) +
                                      QStringLiteral(" FROM XELPA.CONFIG_XELPA")});
    q->Open();
    // An empty table gives an invalid QVariant; otherwise the first row decides.
    if (q->IsEmpty())
        return {};
    return q->FieldByName(column).AsVariant();
}

// Each call uses up a number: nextval is not undone by a rollback, so the numbers can have gaps.
// Blanks around the name are dropped, and lower() lets callers write it in capitals. Every
// std::exception raised on the way reaches the caller as the one message naming the sequence.
core::Chave ProximaSequencia(const QString& sequenceName) {
    const QString name = sequenceName.trimmed();
    try {
        // The name is bound: the server resolves it as a sequence and nothing else.
        auto q = novaConsulta({"SELECT nextval(lower(:NOME)::regclass) SEQUENCIAL"});
        q->ParamByName(QStringLiteral("NOME")).SetAsString(name);
        q->Open();
        return q->FieldByName(QStringLiteral("SEQUENCIAL")).AsChave();
    } catch (const std::exception&) {
        throw core::Exception(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
    }
}

namespace {

// A query of the text, whole at its opening. A prepared one is so before it is given its text: the
// text's parse is then the one kept for it, not made again for each query.
std::unique_ptr<db::Query> consulta(const QString& sql, bool preparada) {
    auto q = std::make_unique<db::Query>();
    q->SetFetchBlockSize(0);
    if (preparada)
        q->Prepare();
    q->SQL().SetText(sql);
    return q;
}

} // namespace

std::unique_ptr<db::Query> NovaConsulta(const QString& sql) {
    return consulta(sql, false);
}

namespace {

// The value `valores` holds for a parameter, by name with case ignored; null when it holds none.
const QVariant* valorDe(const QVariantMap& valores, const QString& nome) {
    // QVariantMap finds keys only by exact case, hence the walk through the entries. If two keys
    // differ only in case, the first in map order wins: "ID" comes before "id".
    for (auto it = valores.begin(); it != valores.end(); ++it)
        if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
            return &it.value();
    return nullptr;
}

void defineParametros(db::Query& q, const QVariantMap& valores, bool contexto) {
    // The strict form refuses values the statement does not use, before binding any. For a
    // statement with only :A and the values A and B, it raises over B, while the context form
    // ignores B.
    if (!contexto)
        for (auto it = valores.begin(); it != valores.end(); ++it)
            if (!q.GetParams().FindParam(it.key()))
                throw db::DataSetError(QStringLiteral("O comando não tem o parâmetro '%1'.").arg(it.key()));
    // Applies to both forms: each parameter of the statement must find a value. A missing one
    // raises with the earlier parameters already bound, so the query should not be run after that
    // error.
    for (int i = 0; i < q.ParamCount(); ++i) {
        db::Param& p = q.GetParams()[i];
        const QVariant* v = valorDe(valores, p.Name());
        if (!v)
            throw db::DataSetError(QStringLiteral("Parâmetro '%1' sem valor.").arg(p.Name()));
        p.SetValue(*v);
    }
}

} // namespace

void DefineParametros(db::Query& q, const QVariantMap& valores) {
    defineParametros(q, valores, false);
}

// For a shared set of values from which each statement takes only what it names; a parameter
// missing from the set still raises.
void DefineParametrosDoContexto(db::Query& q, const QVariantMap& contexto) {
    defineParametros(q, contexto, true);
}

namespace {

// A statement run now, kept prepared on the session or not.
std::unique_ptr<db::Query> abre(const QString& sql, const QVariantMap& valores, bool preparada) {
    // The text must come before the values, because the parameters being bound are those of the
    // statement's text.
    auto q = consulta(sql, preparada);
    DefineParametros(*q, valores);
    q->Open();
    return q;
}

qint64 executa(const QString& sql, const QVariantMap& valores, bool preparada) {
    auto q = consulta(sql, preparada);
    DefineParametros(*q, valores);
    q->ExecSQL();
    // Gives the number of rows the statement touched, so a caller can tell an update that matched
    // nothing, 0, from one that worked.
    return q->RowsAffected();
}

} // namespace

std::unique_ptr<db::Query> AbreConsulta(const QString& sql, const QVariantMap& valores) {
    return abre(sql, valores, false);
}

std::unique_ptr<db::Query> AbreConsultaDoContexto(const QString& sql, const QVariantMap& contexto) {
    // Never prepared, unlike the strict functions, which exist in both forms.
    auto q = NovaConsulta(sql);
    DefineParametrosDoContexto(*q, contexto);
    q->Open();
    return q;
}

qint64 ExecutaSql(const QString& sql, const QVariantMap& valores) {
    return executa(sql, valores, false);
}

std::unique_ptr<db::Query> AbreConsultaPreparada(const QString& sql, const QVariantMap& valores) {
    return abre(sql, valores, true);
}

qint64 ExecutaSqlPreparada(const QString& sql, const QVariantMap& valores) {
    return executa(sql, valores, true);
}

// Builds a query for a screen without opening it. The query and its data source are created with
// `dono` as owner, so the caller must not delete the returned pointer. A null `fonte` means no
// data source is made.
db::Query* ConsultaDaTela(QObject* dono, const char* nome, const char* fonte, const QString& sql) {
    auto* q = new db::Query(dono);
    q->setObjectName(QLatin1String(nome));
    q->SQL().SetText(sql);
    if (fonte) {
        auto* ds = new db::DataSource(dono, q);
        ds->setObjectName(QLatin1String(fonte));
    }
    return q;
}

db::Query* CriaConsulta(QObject* dono, const QString& nome, const QString& sql, const QString& insere,
                        const QString& altera, const QString& exclui) {
    auto* q = new db::Query(dono);
    q->setObjectName(nome);
    q->SQL().SetText(sql);
    // Edits are held in the query's cache, and the update object below supplies the insert, update
    // and delete statements that write them to the database.
    q->SetCachedUpdates(true);
    // Owned by the query, so the statements live exactly as long as the query that needs them.
    auto* upd = new db::UpdateSql(q);
    upd->InsertSQL.SetText(insere);
    upd->ModifySQL.SetText(altera);
    upd->DeleteSQL.SetText(exclui);
    q->SetUpdateObject(upd);
    return q;
}

QDateTime DataHoraServidor() {
    // Whole seconds, from the server's clock in the session's time zone. On PostgreSQL this is the
    // start of the current transaction, so repeated calls inside one transaction give the same
    // time.
    auto q = novaConsulta({"SELECT localtimestamp(0) \"Data\""});
    q->Open();
    return q->FieldByName(QStringLiteral("Data")).AsDateTime();
}

QString UsuarioAtual() {
    // The login user (USER): enabling a role does not change it.
    auto q = novaConsulta({"select upper(session_user) \"USER\""});
    q->Open();
    return q->FieldByName(QStringLiteral("USER")).AsString();
}

int CodigoUsuarioAtual() {
    auto q = novaConsulta({"select xelpa.uid() \"CODIGO_USER\""});
    q->Open();
    return q->FieldByName(QStringLiteral("CODIGO_USER")).AsInteger();
}

// Asks the server on each call and keeps no copy, so a change of company in the session shows at
// the next call.
QVariant EmpresaAtual() {
    auto q = novaConsulta({"select xelpa_pkg_xelpa.get_empresa() EMPRESA"});
    q->Open();
    return QVariant(q->FieldByName(QStringLiteral("EMPRESA")).AsInteger());
}

core::Chave ChaveEmpresaAtual() {
    return core::Chave(EmpresaAtual().toLongLong());
}

core::Chave EmpresaOuAtual(core::Chave escolhida) {
    // The server is asked only when no valid key was chosen.
    return escolhida.valida() ? escolhida : ChaveEmpresaAtual();
}

QString NomeEmpresa(core::Chave empresa) {
    // Zero and negative keys stand for all companies and need no query. A positive key without a
    // row gives empty text instead.
    if (empresa.valor() <= 0)
        return QStringLiteral("<Todas>");
    auto q = novaConsulta({"select RAZAO_SOCIAL NOME from XELPA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"});
    q->ParamByName(QStringLiteral("empresa")).SetAsChave(empresa);
    q->Open();
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("NOME")).AsString().toUpper();
}

QImage LogotipoEmpresa() {
    try {
        auto q = novaConsulta({"SELECT LOGOTIPO FROM XELPA_FIS.EMPRESA",
                               " WHERE CODIGO_EMPRESA = xelpa_pkg_xelpa.get_empresa()"});
        q->Open();
        if (q->IsEmpty() || q->Fields(0).IsNull())
            return {};
        // Bytes that are not a known image format give a null image too, so callers have a single
        // case to test for no logo.
        return QImage::fromData(q->Fields(0).AsBytes());
    } catch (const std::exception&) {
        return {}; // no logo is not an error
    }
}

QString RamoAtividadeEmpresa(core::Chave empresa) {
    auto q = novaConsulta(
        {"SELECT RAMO_ATIVIDADE FROM XELPA_FIS.EMPRESA ", " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA "});
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsChave(empresa);
    q->Open();
    return q->IsEmpty() ? QString() : q->Fields(0).AsString();
}

QString NomeInstalacao() {
    // min() gives exactly one row even from an empty table, so the field can be read without
    // testing for an empty result.
    auto q = novaConsulta({"select UPPER(min(name)) NAME from XELPA.parameters"});
    q->Open();
    return q->FieldByName(QStringLiteral("NAME")).AsString();
}

int EntidadeAtiva(core::Chave idEntidade) {
    auto q = novaConsulta(
        {" select ativa ", "   from xelpa_ven.entidade ", "  where id_entidade = :id_entidade "});
    q->ParamByName(QStringLiteral("id_entidade")).SetAsChave(idEntidade);
    q->Open();
    // An entity that does not exist gives 0, the same answer as one whose ativa is 0.
    return q->IsEmpty() ? 0 : q->Fields(0).AsInteger();
}

bool VerificaPermissao(const QString&, const QString&) {
    return true;
}

void VerificaPermissaoCTe() {
    auto q = novaConsulta({"Select nvl(cte_permitir_faturar,1) cte_permitir_faturar",
                           "  from xelpa_rh.funcionario", " where username = TRIM(upper(session_user)) "});
    q->Open();
    // The two gaps are treated differently: a user without an employee row gets 0 and is refused,
    // while a row whose column is null becomes 1 through nvl and is allowed.
    const int permitido = q->IsEmpty() ? 0 : q->Fields(0).AsInteger();
    if (permitido == 0) {
        ui::MessageDlg(
            QStringLiteral("O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário "
                           "aba \"Permissões\" sub-aba \"CTe\". Por Favor Verifique!"),
            ui::mtWarning, ui::mbOK);
        ui::Abort();
    }
}

// Leaves the decision to the server function and returns its number unchanged. Only the date part
// of the due date is sent, so the time of day has no influence.
int VerificaLiberacaoVencimento(const QString& numeroTitulo, const QString& usuario, core::Chave empresa,
                                core::Chave fornecedor, const QDateTime& dataVencimento) {
    auto q =
        novaConsulta({"select xelpa_fin_pkg_titulo_pagar.liberacaovencimentopagar(:codigo_empresa, "
                      ":codigo_fornecedor, :numero_titulo, :usuario_liberado, :data_vencimento) liberacao",
                      "  from xelpa.dual"});
    q->ParamByName(QStringLiteral("codigo_empresa")).SetAsChave(empresa);
    q->ParamByName(QStringLiteral("codigo_fornecedor")).SetAsChave(fornecedor);
    q->ParamByName(QStringLiteral("numero_titulo")).SetAsString(numeroTitulo);
    q->ParamByName(QStringLiteral("usuario_liberado")).SetAsString(usuario);
    q->ParamByName(QStringLiteral("data_vencimento")).SetAsDate(dataVencimento.date());
    q->Open();
    return q->FieldByName(QStringLiteral("LIBERACAO")).AsInteger();
}

// The resource must match by its whole name, but `apiName` may be any part of the API's name, both
// with case ignored: "abc" finds "Nova ABC". An API without a url does not count.
bool RecursoIntegracaoHabilitado(const QString& apiName, const QString& resourceName) {
    auto q =
        novaConsulta({"select count(*) qtd", "  from xelpa_mat.integracao_api ia",
                      "  join xelpa_mat.integracao_recurso ir on ir.id_integracao_api = ia.id_integracao_api",
                      " where upper(ir.nome_recurso) = upper(:NomeRecurso)",
                      "   and upper(ia.nome) like ('%'||upper(:nomeApi)||'%')", "   and ia.url is not null"});
    q->ParamByName(QStringLiteral("NomeRecurso")).SetAsString(resourceName);
    q->ParamByName(QStringLiteral("nomeApi")).SetAsString(apiName);
    q->Open();
    // count(*) always yields one row, with 0 when nothing matches.
    return q->Fields(0).AsInteger() > 0;
}

QString MensagemServidor(const QString& text) {
    auto q = novaConsulta({"select xelpa_pkg_erro.mensagem_pkg(:mensagem) mensagem"});
    q->ParamByName(QStringLiteral("mensagem")).SetAsString(text);
    q->Open();
    const QString m = q->FieldByName(QStringLiteral("MENSAGEM")).AsString();
    // When the server has no text for the message, or only blanks, the caller gets its own text
    // back.
    return m.trimmed().isEmpty() ? text : m;
}

void GravaLogAuditoria(const QString& log, const QString& action, const QString& form) {
    // Zero, not one, switches the audit on; Null equals nothing.
    const QVariant ativa = BuscaConfig(QStringLiteral("ativa_log_auditoria"));
    bool numero = false;
    if (db::IsNull(ativa) || ativa.toDouble(&numero) != 0.0 || !numero)
        return;
    // The comparison relies on UsuarioAtual returning the name in capitals. Actions of this user
    // are not logged.
    if (UsuarioAtual() == QLatin1String("XELPA"))
        return;
    if (!AuditoriaHabilitada)
        return;
    // The routine swallows its own insert errors. The line is written in the action's unit of work
    // when one is open (an action that rolls back leaves no line), else in a unit of its own; a
    // transaction opened by hand is left to its owner, neither committed nor rolled back here.
    auto q = novaConsulta({"select xelpa.grava_log_xelpa(:form, :action, :log)"});
    q->ParamByName(QStringLiteral("form")).SetAsString(form);
    q->ParamByName(QStringLiteral("action")).SetAsString(action);
    q->ParamByName(QStringLiteral("log")).SetAsString(log);
    // The routine is called through a select, so opening the query is what runs it; its result is
    // not read.
    db::UnitOfWork::Run(*q->Database(), [&](db::UnitOfWork&) {
        q->Open();
        q->Close();
    });
}

// Removes every row of the list `key`. InsereClausulaIn only adds rows, so values of an earlier
// list under the same key remain until this is called.
void LimpaClausulaIn(int key) {
    auto q = novaConsulta({"DELETE FROM XELPA.CLAUSULA_IN WHERE CHAVE = :Chave"});
    q->ParamByName(QStringLiteral("Chave")).SetAsInteger(key);
    q->ExecSQL();
}

namespace {

// The insertion of a value of list `key` into `coluna` ("NUMERO ) ", ...): the caller binds :DADOS.
std::unique_ptr<db::Query> insercaoClausulaIn(int key, const QString& coluna) {
    // `coluna` brings its own closing parenthesis, so the three lines together read INSERT INTO
    // ... ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS ).
    auto q = novaConsulta(QStringList{QStringLiteral("INSERT INTO XELPA.CLAUSULA_IN ( CHAVE , "), coluna,
                                      QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q->ParamByName(QStringLiteral("CHAVE")).SetAsInteger(key);
    return q;
}

} // namespace

// Adds one value to the list `key`, in the column that fits its type: numbers in NUMERO, dates in
// DATA, text in CARACTER. A type outside the cases, such as a bool, raises and nothing is
// inserted.
void InsereClausulaIn(int key, const QVariant& value) {
    QString coluna;
    // An exact decimal (what a numeric field holds) is a number, as a currency value is.
    const int tipo = db::IsDecimal(value) ? int(QMetaType::Double) : value.metaType().id();
    // A null goes to the default branch whatever its declared type, so it raises instead of adding
    // an empty entry.
    switch (db::IsNull(value) ? QMetaType::UnknownType : tipo) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        coluna = QStringLiteral("NUMERO ) ");
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        coluna = QStringLiteral("DATA )");
        break;
    case QMetaType::QString:
        coluna = QStringLiteral("CARACTER ) ");
        break;
    default:
        throw core::Exception(QStringLiteral("Tipo de dado inválido!"));
    }
    const auto q = insercaoClausulaIn(key, coluna);
    // The value's text form (dates in the short date format).
    q->ParamByName(QStringLiteral("DADOS")).SetAsString(db::VariantToText(value));
    q->ExecSQL();
}

// Binds the key as it is, without the type test and the text form of the QVariant version.
void InsereClausulaIn(int key, core::Chave value) {
    const auto q = insercaoClausulaIn(key, QStringLiteral("NUMERO ) "));
    q->ParamByName(QStringLiteral("DADOS")).SetAsChave(value);
    q->ExecSQL();
}

// Takes the session parameters out of the table as "name=value" lines in n_value order: a row
// "*BDE*ABC" with the value 5 gives "ABC=5". The call uses up the rows it reads.
QStringList CarregaParametrosSessao() {
    // "*" is an ordinary character here: the names begin with the five characters "*BDE*".
    auto q = novaConsulta({"select * from xelpa.xelpa_session where name like '*BDE*%' order by n_value"});
    q->Open();
    QStringList lines;
    for (q->First(); !q->Eof(); q->Next()) {
        QString name = q->FieldByName(QStringLiteral("NAME")).AsString();
        name.remove(QStringLiteral("*BDE*"));
        lines << name + QLatin1Char('=') + q->FieldByName(QStringLiteral("C_VALUE")).AsString();
    }
    q->Close();
    // Deletes only after all lines are collected; with the order reversed there would be nothing
    // left to read.
    auto del = novaConsulta({"delete from xelpa.xelpa_session where name like '*BDE*%'"});
    del->ExecSQL();
    return lines;
}

} // namespace xelpa
