#include "invoice_items/ConsultasItem.h"

#include "platform/ui/DBGrid.h"

namespace invoice_items {

std::unique_ptr<db::Query> NovaConsulta(const QString& sql) {
    auto q = std::make_unique<db::Query>();
    q->SetFetchBlockSize(0);
    q->SQL().SetText(sql);
    return q;
}

void DefineParametros(db::Query& q, const QVariantMap& valores) {
    for (int i = 0; i < q.ParamCount(); ++i) {
        db::Param& p = q.GetParams()[i];
        for (auto it = valores.begin(); it != valores.end(); ++it)
            if (p.Name().compare(it.key(), Qt::CaseInsensitive) == 0)
                p.SetValue(it.value());
    }
}

void AbreConsulta(db::Query& q, const QString& sql, const QVariantMap& valores) {
    q.SetFetchBlockSize(0);
    q.SQL().Add(sql);
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
    q.Open();
}

core::Decimal PrimeiroValor(const QString& sql, const QVariantMap& valores) {
    db::Query q(nullptr);
    AbreConsulta(q, sql, valores);
    return q.IsEmpty() ? core::Decimal() : q.Fields(0).AsBCD();
}

QVariant NumeroOuZero(const QVariant& v) {
    const QVariant texto = v.typeId() == QMetaType::QString ? QVariant(v.toString().trimmed()) : v;
    return QVariant::fromValue(core::DecimalFromVariant(texto).value_or(core::Decimal()));
}

std::unique_ptr<db::Query> AbreConsultaCom(const QString& sql, const QVariantMap& valores) {
    auto q = NovaConsulta(sql);
    DefineParametros(*q, valores);
    q->Open();
    return q;
}

void Reabre(db::Query& q, const QString& parametro, const QVariant& valor) {
    q.Close();
    q.ParamByName(parametro).SetValue(valor);
    q.Open();
}

db::Query* CriaConsultaTab(QObject* dono, const QString& nome, const QString& sql, const QString& insere,
                           const QString& altera, const QString& exclui) {
    auto* q = new db::Query(dono);
    q->setObjectName(nome);
    q->SQL().SetText(sql);
    q->SetCachedUpdates(true);
    auto* upd = new db::UpdateSql(q);
    upd->InsertSQL.SetText(insere);
    upd->ModifySQL.SetText(altera);
    upd->DeleteSQL.SetText(exclui);
    q->SetUpdateObject(upd);
    return q;
}

core::Decimal DecimalDe(const db::DataSet& d, const char* campo) {
    const db::Field* f = d.FindField(QLatin1String(campo));
    return (!f || f->IsNull()) ? core::Decimal() : f->AsBCD();
}

QVariant ValorDe(const db::DataSet& d, const QString& campo) {
    const db::Field* f = d.FindField(campo);
    return f ? f->Value() : QVariant();
}

bool Vazio(const QVariant& v) {
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

bool EmEdicao(const db::DataSet& d) {
    return d.State() == db::DataSetState::Edit || d.State() == db::DataSetState::Insert;
}

void ColunasGrade(ui::DBGrid& grade, std::initializer_list<ColunaGrade> colunas) {
    for (const ColunaGrade& c : colunas)
        grade.AddColumn({.fieldName = QLatin1String(c.campo),
                         .caption = QString::fromUtf8(c.titulo),
                         .width = c.largura,
                         .visible = c.visivel,
                         .displayFormat = QString::fromUtf8(c.formato),
                         .readOnly = c.somenteLeitura,
                         .footerKind = c.rodape,
                         .footerFormat = QString::fromUtf8(c.formatoRodape)});
}

} // namespace invoice_items
