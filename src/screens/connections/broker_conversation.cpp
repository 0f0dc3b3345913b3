#include "screens/connections/broker_conversation.h"

#include "platform/strings.h"
#include "screens/common/alerts.h"
#include "screens/common/app_delegate.h"
#include "screens/common/custom_progress_indicator.h"
#include "screens/common/text_prompt.h"

namespace zerb {
namespace {

constexpr int kPasswordTag = 2000;
constexpr int kPasscodeTag = 3000;
constexpr int kNextTokenTag = 4000;

}  // namespace

ui::Alert* promptForPassword(QObject* owner, std::function<void(const QString&)> accepted) {
  return ShowTextPrompt({.title = localized("PasswordPromptTitle"),
                         .placeholder = localized("passwordTitleDisplay"),
                         .secureEntry = true,
                         .tag = kPasswordTag},
                        owner, std::move(accepted));
}

BrokerConversation::BrokerConversation(QObject* owner)
    : QObject(owner), progress_(new CustomProgressIndicator(this, [this] { cancel(); })) {}

BrokerConversation::~BrokerConversation() {
  if (BrokerFrontEnd* broker = claimedBroker()) {
    broker->setDelegate(nullptr);
    broker->cancelViewOperation();
  }
}

void BrokerConversation::start(const UserConnectionEntry& entry, BrokerTransaction type,
                               const QString& password) {
  BrokerFrontEnd* broker = appDelegate().brokerFrontEnd();
  if (broker == nullptr) return vdmControllerConnectionFailed({});
  progress_->show(true);
  broker->setDelegate(this);
  broker->initiateVMWareViewTransaction(entry, type, password);
}

void BrokerConversation::cancel() {
  BrokerFrontEnd* broker = claimedBroker();
  end();
  if (broker != nullptr) broker->cancelViewOperation();
}

BrokerFrontEnd* BrokerConversation::claimedBroker() {
  BrokerFrontEnd* broker = appDelegate().brokerFrontEnd();
  return broker != nullptr && broker->delegate() == this ? broker : nullptr;
}

void BrokerConversation::end() {
  if (BrokerFrontEnd* broker = claimedBroker()) broker->setDelegate(nullptr);
  if (prompt_ && prompt_->isVisible()) prompt_->dismiss(false);
  progress_->show(false);
  emit ended();
}

void BrokerConversation::vdmControllerDidReceiveDomainList(const QStringList& names) {
  end();
  emit receivedNames(names);
}

void BrokerConversation::vdmControllerDidReceiveDesktopList(const QStringList& names) {
  vdmControllerDidReceiveDomainList(names);
}

void BrokerConversation::vdmControllerDidRetrieveLoginInfo(const ConnectionLoginInfo& info) {
  end();
  emit receivedLoginInfo(info);
}

void BrokerConversation::vdmControllerNeedsRSAPasscode() {
  askForCode("CONNECTION_PROPERTIES_HELP_LABEL_FOR_VMWARE_SECUREID_PIN", "pinNumberTitleDisplay",
             kPasscodeTag, &BrokerFrontEnd::supplyRSAPasscode);
}

void BrokerConversation::vdmControllerNeedsRSANextToken() {
  askForCode("CONNECTION_PROPERTIES_HELP_LABEL_FOR_VMWARE_SECUREID_PIN_NextToken",
             "nextTokenTitleDisplay", kNextTokenTag, &BrokerFrontEnd::supplyRSANextToken);
}

void BrokerConversation::vdmControllerConnectionFailed(const QString& message) {
  end();
  ConnectionManagerHelper::showAlert(message.isEmpty() ? localized("VMWARE_CONNECTION_FAILED")
                                                       : QString(message).replace('\n', ' '));
}

// The user has just refused the certificate, and needs no telling.
void BrokerConversation::vdmControllerDidFindInvalidCertificate() {
  end();
}

void BrokerConversation::askForCode(const char* titleKey, const char* placeholderKey, int tag,
                                    Supply supply) {
  progress_->show(false);
  const auto deliver = [=, this](const QString& code) {
    BrokerFrontEnd* broker = claimedBroker();
    if (broker == nullptr) return end();
    // A token's passcode is good once: one that is refused is asked for again, after the reason.
    if (tag == kPasscodeTag && !ConnectionManagerHelper::checkRSA_PIN(code)) {
      const auto askAgain = [=, this] {
        if (claimedBroker() != nullptr) askForCode(titleKey, placeholderKey, tag, supply);
      };
      ui::Prompt* reason = ui::Prompt::front();
      if (reason == nullptr || reason == prompt_) return askAgain();
      connect(reason, &ui::Prompt::dismissed, this, askAgain);
      return;
    }
    progress_->show(true);
    (broker->*supply)(code);
  };
  prompt_ = ShowTextPrompt({.title = localized(titleKey),
                            .placeholder = localized(placeholderKey),
                            .secureEntry = true,
                            .keyboard = Qt::ImhPreferNumbers,
                            .tag = tag},
                           this, deliver, [this] { cancel(); });
}

}  // namespace zerb
