#pragma once
// The CIAP credit of an item's assets: its instalments (XELPA_MAT.ITEM_ENTRADA_BEM_CIAP), the
// check that they match the credit before the item is saved, their generation and deletion, and
// the save of the item row without its dataset events. Headless.

#include "invoice_items/BensItemEntrada.h"

#include <QDateTime>
#include <functional>
#include <optional>

namespace invoice_items {

// Q_CiapBem: the instalments with year and month from the acquisition date; only VALOR is
// written. Owned by `dono`.
db::Query* CriaCiapBem(QObject* dono);
void AbreCiapBem(db::Query& q, const QVariant& sequencialItemEntrada, const QDateTime& dataAquisicao);

// Why the item's instalments do not match its credit, or nothing (also without CIAP or outside
// an acquisition or transfer). `ciap` is reopened.
std::optional<QString> VerificaParcelasCiap(const db::DataSet& item, const ControlePatrimonial& controle,
                                            db::Query& ciap, const QDateTime& dataAquisicao);
// The same, shown as information; false when they do not match.
bool validaSomaParcelaCIAPBem(const db::DataSet& item, const ControlePatrimonial& controle, db::Query& ciap,
                              const QDateTime& dataAquisicao);

// The item's instalments deleted, in the caller's transaction when one is active.
void excluirCiapItem(const QVariant& sequencialItemEntrada);

// The unit credit must stay below the item's unit value: the refusal's text, or nothing.
std::optional<QString> VerificaCreditoCiap(const db::DataSet& item);
// The proposed instalment value: credit / count, 0 without count.
core::Decimal ValorParcelaCiap(const core::Decimal& credito, int parcelas);
// "Gerar Parcelas": the count and the credit checked (the refusal's text), then the instalments
// generated with `valorParcela` (credit / count when 0).
std::optional<QString> GerarParcelasCiap(const db::DataSet& item, const core::Decimal& valorParcela);

// Saves the item row without its BeforePost and AfterPost: the credit checked (error, then the
// silent abort), `eventos(false)` detaches them, `beforePostItemEntrada` checks the row, the row is
// posted and written in one transaction; `eventos(true)` and the return to edit state follow also
// on failure.
void GravaItemSemEventos(db::DataSet& item, const std::function<void()>& beforePostItemEntrada,
                         const std::function<void(bool)>& eventos);
// The same steps around `grava` instead of the write, without the credit check: the events
// detached, the row checked, `grava`, then the events and the edit state back also on failure.
void GravaItemComEventosSuspensos(db::DataSet& item, const std::function<void()>& beforePostItemEntrada,
                                  const std::function<void(bool)>& eventos,
                                  const std::function<void()>& grava);

} // namespace invoice_items
